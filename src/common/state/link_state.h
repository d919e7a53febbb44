#pragma once
// Link buffers and link flags.

struct LinkState {};
