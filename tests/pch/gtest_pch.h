// What nearly every GoogleTest program includes, compiled once for all of them.
#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
