// What nearly every QtTest program includes, compiled once for all of them.
#pragma once
#include <QtPrintSupport>
#include <QtTest>
#include <QtWidgets>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
