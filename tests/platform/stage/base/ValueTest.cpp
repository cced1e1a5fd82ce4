/*
 * Checks how a Value converts between scalar types, limits numbers to the int range, copies nested
 * containers and answers when asked for a container it does not hold. Conversions do not fail: a
 * value that does not fit yields a limit, zero or an empty container.
 */
#include "stage/base/Value.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stage;

TEST(Value, ScalarConversions) {
    struct Case {
        Value value;
        bool asBool;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // Fractions are cut off for the int, so 2.5 gives 2. The bool is not taken from that int: 0.25
    // is true although its int is 0. The strings "0" and "false" are both false.
    const Case cases[] = {
        {Value(true), true, 1, 1.0f, "true"},
        {Value(false), false, 0, 0.0f, "false"},
        {Value(42), true, 42, 42.0f, "42"},
        {Value(0), false, 0, 0.0f, "0"},
        {Value(2.5f), true, 2, 2.5f, "2.5"},
        {Value(0.25), true, 0, 0.25f, "0.25"},
        {Value("17"), true, 17, 17.0f, "17"},
        {Value("0"), false, 0, 0.0f, "0"},
        {Value("false"), false, 0, 0.0f, "false"},
        {Value("1.5"), true, 1, 1.5f, "1.5"},
        {Value(), false, 0, 0.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.getDescription());
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, OutOfRangeNumbersClampToTheIntRange) {
    EXPECT_EQ(Value(1e10).asInt(), std::numeric_limits<int>::max());
    EXPECT_EQ(Value(-1e10f).asInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(Value("99999999999").asInt(), std::numeric_limits<int>::max());
    // Values that are not finite give 0, so infinity does not clamp to the upper limit as 1e10
    // does.
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).asInt(), 0);
    EXPECT_EQ(Value(std::numeric_limits<float>::infinity()).asInt(), 0);
    // This is exactly the lowest int, so it must come through unchanged.
    EXPECT_EQ(Value(-2147483648.0).asInt(), std::numeric_limits<int>::min());
}

TEST(Value, NestedContainersCopyDeeply) {
    ValueMap inner{{"n", Value(1)}};
    ValueVector list{Value(inner), Value("x")};
    Value root(ValueMap{{"list", Value(list)}});
    Value copy = root;
    // Writes through three levels of the copy; a container shared at any level would change root's
    // "n" from 1 to 2 as well.
    copy.asValueMap()["list"].asValueVector()[0].asValueMap()["n"] = Value(2);
    EXPECT_EQ(root.asValueMap().at("list").asValueVector()[0].asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector()[0].asValueMap().at("n").asInt(), 2);
    EXPECT_NE(root, copy);
}

TEST(Value, ContainerAccessOnOtherTypesIsEmpty) {
    // Being const, it can only be read through the const accessors.
    const Value number(3);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_EQ(Value::Null.getType(), Value::Type::NONE);
}
