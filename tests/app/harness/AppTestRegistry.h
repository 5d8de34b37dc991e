/*
 * Declares the shared list pairing each test class's name with its factory.
 */
#pragma once

#include "harness/AppTestCase.h"

#include <vector>

namespace quenwick::test {

struct RegisteredAppTest {
    const char* name;
    AppTestFactory create;
};

std::vector<RegisteredAppTest>& registeredAppTests();

}  // namespace quenwick::test
