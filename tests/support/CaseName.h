#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each case of a parameterised test after the name member of its table row, so test names say what the case
// is and stay the same from build to build. Use as the last argument of INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return std::string(info.param.name);
    }
};
