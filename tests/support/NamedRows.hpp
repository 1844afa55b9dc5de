// Rows of a parameterised test that carry a `name`: the name becomes the test's suffix and is
// what a failure prints for the row. Pull PrintTo into the rows' namespace with a
// using-declaration so GoogleTest finds it.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

namespace morvale::test {

template <typename Row>
concept NamedRow = requires(const Row& row)
{
    {
        row.name
        } -> std::convertible_to<std::string>;
};

// Pass RowName() as the last argument of INSTANTIATE_TEST_SUITE_P.
struct RowName {
    template <NamedRow Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};

template <NamedRow Row> void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace morvale::test
