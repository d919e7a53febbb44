/*
 * Tracks running choices as a stack linked through outer_, and display updates as a nesting count,
 * both in plain globals.
 */
#include "common/box_origin.h"

#include <utility>

namespace box_origin {
namespace {
Choice* g_choice = nullptr;
int g_display_updates = 0;
}  // namespace

Choice::Choice(std::function<void()> again) : outer_(g_choice), again_(std::move(again)) { g_choice = this; }

// Restores the enclosing choice, so choices must end innermost first.
Choice::~Choice() { g_choice = outer_; }

DisplayUpdate::DisplayUpdate() { ++g_display_updates; }

DisplayUpdate::~DisplayUpdate() { --g_display_updates; }

bool in_display_update() { return g_display_updates > 0; }

bool in_choice() { return g_choice != nullptr; }

std::function<void()> put_off_choice() {
  if (!g_choice || g_choice->put_off_) return {};
  // Marks only the innermost choice; outer ones can still be put off.
  g_choice->put_off_ = true;
  return g_choice->again_;
}

}  // namespace box_origin
