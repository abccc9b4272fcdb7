/*
 * Checks the script value type: converting it, writing it as text, comparing it, using it as a set
 * or a list, copying it and releasing it. Most tests walk a table whose values are written as
 * short texts; Val turns each text into a value and its Text() gives the text to compare. A list
 * is a chain of nodes plus a count kept in word, so the list tests check both, since either can go
 * wrong alone. Later tests turn to what a table cannot show: remembered positions in a list, who
 * frees a string record, nesting too deep for recursion, and the error for a damaged value.
 */
#include "script/values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "script/tests/script_fixture.h"

namespace zorl::testing {
namespace {

using ValuesTest = ScriptTest;

// One value in the fixture's notation and what each conversion must give. A lone - is the empty
// value, quotes make a string, brackets a list, and a letter with a number a reference, as M3 or
// L2:4.
struct ConversionCase {
    const char* value;
    int32_t asInt;
    double asReal;
    bool asBool;
    const char* text;
};

TEST_F(ValuesTest, ConversionsOfEveryKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Reals go to the nearest integer and halves to the even one: 2.5 gives 2, 3.5 gives 4 and
    // -2.5 gives -2. Truth is not taken from that integer, so 0.4 is true though it converts to 0.
    // Strings convert to their length, lists to their count of direct elements and references to
    // their number, so [[1,[2,[]]],'x',[[]],3] is 4.
    const ConversionCase cases[] = {
        {"-", 0, 0.0, false, ""},
        {"7", 7, 7.0, true, "7"},
        {"-3", -3, -3.0, true, "-3"},
        {"0", 0, 0.0, false, "0"},
        {"2.5", 2, 2.5, true, "2.5"},
        {"3.5", 4, 3.5, true, "3.5"},
        {"-2.5", -2, -2.5, true, "-2.5"},
        {"0.4", 0, 0.4, true, "0.4"},
        // Reals outside the 32-bit range are clamped; NaN gives 0.
        {"1e20", INT32_MAX, 1e20, true, "1E20"},
        {"-1e20", INT32_MIN, -1e20, true, "-1E20"},
        {"nan", 0, nan, true, "NAN"},
        {"M3", 3, 3.0, true, "MODULE: 3"},
        {"G1", 1, 1.0, true, "GLOBAL: 1"},
        {"X2", 2, 2.0, true, "EXPORT: 2"},
        {"T59", 59, 59.0, true, "TV: 59"},
        {"L2:4", 4, 4.0, true, "VAR[2]: 4"},
        {"L0:4@7", 4, 4.0, true, "VAR[0]: 4"},
        {"'abc'", 3, 3.0, true, "abc"},
        {"''", 0, 0.0, false, ""},
        {"[7,8]", 2, 2.0, true, "[7,8]"},
        {"[]", 0, 0.0, false, "[]"},
        {"[1,'abc',[2.5]]", 3, 3.0, true, "[1,abc,[2.5]]"},
        {"[[],-,'']", 3, 3.0, true, "[[],,]"},
        {"[[1,[2,[]]],'x',[[]],3]", 4, 4.0, true, "[[1,[2,[]]],x,[[]],3]"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.value);
        Val v(c.value);
        EXPECT_EQ(var_to_int(v.v), c.asInt);
        // NaN is unequal even to itself, so the plain comparison below would fail on a correct
        // result.
        if (std::isnan(c.asReal)) {
            EXPECT_TRUE(std::isnan(var_to_real(v.v)));
        } else {
            EXPECT_EQ(var_to_real(v.v), c.asReal);
        }
        EXPECT_EQ(var_to_bool(v.v), c.asBool);
        EXPECT_EQ(var_to_string(v.v), c.text);
        // The string record is a second route to the same text and has to agree with it. The
        // caller owns the record and frees it.
        StrRec* s = var_to_str_rec(v.v);
        EXPECT_EQ(str_rec_to_string(s), c.text);
        free_str_rec(s);
    }
}

TEST_F(ValuesTest, TextFormOfReals) {
    // At most 15 significant digits are written and trailing zeros dropped, which is why 0.1 + 0.2
    // reads 0.3. The exponent form begins at 1E15 on the large side and below 0.00001 on the small
    // side: 0.000015 stays plain while 0.000001 becomes 1E-6. Negative zero loses its sign.
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {-1.5e-7, "-1.5E-7"},
        {0.000015, "0.000015"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},  // rounds to 16 digits before the point
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {100.0, "100"},
        {-2.5, "-2.5"},
        {52.25, "52.25"},
        {1.23456789012345678e-10, "1.23456789012346E-10"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RealToText(c.x), c.text) << c.x;
    }
}

TEST_F(ValuesTest, EqualityKeepsKindsApartWhileOrderingComparesNumbers) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
        // An order of 0 does not mean equal: 1 and 1.0 order alike but differ in kind, and so do
        // [1,2] and [1,2.0]. Code that needs identity has to ask values_equal.
        int order;
    } cases[] = {
        {"1", "1.0", false, 0},
        {"2.5", "3", false, -1},
        {"3", "3", true, 0},
        {"-", "-", true, 0},
        {"[1,5]", "[1,3]", false, 1},
        {"[9]", "[1,1]", false, -1},
        {"[1,[2,'x']]", "[1,[2,'x']]", true, 0},
        {"[1,2]", "[1,2.0]", false, 0},
        {"'abc'", "'abd'", false, -1},
        {"'ab'", "'abc'", false, -1},
        {"'abc'", "'ABC'", false, 1},
        {"'\xff'", "'a'", false, 1},  // bytes compare unsigned
        {"M3", "M3", true, 0},
        {"M3", "X3", false, 1},  // by scope first
        {"M2", "M3", false, -1},
        // The frame a reference was made in plays no part in its equality.
        {"L0:4@7", "L0:4", true, 0},
        // Pairs after a nested list still count, and a nested list's count decides before its elements.
        {"[[1,2],3]", "[[1,2],4]", false, -1},
        {"[[1,[5]],2]", "[[1,[5]],2]", true, 0},
        {"[[1],[2,3]]", "[[1],[9]]", false, 1},
        {"[[1,2],9]", "[[1,3],0]", false, -1},
        {"[[],[[]],7]", "[[],[[]],7]", true, 0},
        {"[1,[]]", "[1,'']", false, 1},  // not comparable: by kind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        Val a(c.a), b(c.b);
        EXPECT_EQ(values_equal(a.v, b.v), c.equal);
        EXPECT_EQ(compare_vars(a.v, b.v), c.order);
        // Swapping the operands must flip the sign, also where the order falls back on kind or
        // scope.
        EXPECT_EQ(compare_vars(b.v, a.v), -c.order);
    }
    EXPECT_TRUE(kinds_comparable(VarKind::Integer, VarKind::Real));
    EXPECT_FALSE(kinds_comparable(VarKind::Integer, VarKind::String));
}

TEST_F(ValuesTest, SetOperationsReplaceTheRightOperand) {
    const struct {
        // The operation reads a and leaves its result in b. Duplicates collapse in the result even
        // when they come from one operand: [1,1,2] less 2 is [1].
        void (*operation)(tvar&, tvar&);
        const char* a;
        const char* b;
        const char* result;
        // The left operand keeps its elements and their duplicates, but a scalar there is turned
        // into a list in place, so 5 ends as [5].
        const char* aAfter;
    } cases[] = {
        {list_union, "[1,2,2]", "[2,3]", "[1,2,3]", "[1,2,2]"},
        {list_isect, "[1,2,2,3]", "[2,3,4]", "[2,3]", "[1,2,2,3]"},
        {list_diff, "[1,1,2]", "2", "[1]", "[1,1,2]"},
        {list_union, "5", "-", "[5]", "[5]"},
        {list_isect, "[1,'a',1.0]", "'a'", "[a]", "[1,a,1]"},
        {list_diff, "[1,1.0]", "[1]", "[1]", "[1,1]"},
        {list_union, "[[1],[1]]", "[[1,2]]", "[[1],[1,2]]", "[[1],[1]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " with " + c.b);
        Val a(c.a), b(c.b);
        c.operation(a.v, b.v);
        // Text does not tell 1 from 1.0. In the difference of [1,1.0] and [1] the element left
        // over is the real, as elements match only when their kinds do too.
        EXPECT_EQ(b.Text(), c.result);
        EXPECT_EQ(a.Text(), c.aAfter);
    }
}

TEST_F(ValuesTest, MembershipOfAListOrOfAScalar) {
    Val list("[1,'a',[2]]"), two("2"), listOfTwo("[2]"), one("1"), oneReal("1.0");
    // The element comes first and the container second. Only direct elements count: [2] is found
    // in [1,'a',[2]], but the 2 within it is not.
    EXPECT_TRUE(value_in(listOfTwo.v, list.v));
    EXPECT_FALSE(value_in(two.v, list.v));
    // A scalar container holds just itself.
    EXPECT_TRUE(value_in(one.v, one.v));
    EXPECT_FALSE(value_in(oneReal.v, list.v));
}

TEST_F(ValuesTest, ScalarsBecomeListsInPlace) {
    Val five("5"), empty("-"), list("[1,2]");
    // The result is the list's first node, with the old value moved into it; word changes from the
    // value 5 to the count 1.
    ListNode* node = var_to_list(five.v);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(five.Text(), "[5]");
    EXPECT_EQ(five.v.word, 1);
    EXPECT_EQ(node->value.word, 5);
    // The empty value becomes a list without elements, so a null result here means no first node
    // and not a failure.
    EXPECT_EQ(var_to_list(empty.v), nullptr);
    EXPECT_EQ(empty.Text(), "[]");
    ListNode* first = list.v.first;
    // A value that is a list already is left alone and gives the node it had.
    EXPECT_EQ(var_to_list(list.v), first);
    // Wrapping always nests, a list included.
    list_wrap(list.v);
    EXPECT_EQ(list.Text(), "[[1,2]]");
}

TEST_F(ValuesTest, ListBuildingAndJoining) {
    Val built("-");
    // A null cursor makes the first append find the end itself; afterwards the cursor stands on
    // the node just added, so that building a list needs no walk each time.
    ListNode* cursor = nullptr;
    for (int32_t n = 1; n <= 3; ++n) list_append_int(built.v, cursor, n);
    Val extra("'x'");
    list_append_var(built.v, cursor, extra.v);
    list_prepend_int(built.v, 0);
    EXPECT_EQ(built.Text(), "[0,1,2,3,x]");
    EXPECT_EQ(built.v.word, 5);
    EXPECT_EQ(cursor->value.kind, VarKind::String);

    Val target("[3,4]"), front("[1,2]");
    // The second list goes in front of the first, the reverse of list_append_move below.
    list_concat(target.v, front.v);
    EXPECT_EQ(target.Text(), "[1,2,3,4]");
    EXPECT_EQ(target.v.word, 4);
    EXPECT_EQ(front.v.first, nullptr);  // the nodes moved; the count stays as it was
    EXPECT_EQ(front.v.word, 2);

    Val head("[1]"), back("7");
    // The scalar 7 is joined as a list of one element, and its node then belongs to head.
    list_append_move(head.v, back.v);
    EXPECT_EQ(head.Text(), "[1,7]");
    EXPECT_EQ(head.v.word, 2);
    EXPECT_EQ(back.v.first, nullptr);

    Val rest("[5,6]"), taken("'old'");
    // The element moves into taken, replacing the string there, and the count of rest falls with
    // it.
    EXPECT_TRUE(list_take_first(rest.v, taken.v));
    EXPECT_EQ(taken.Text(), "5");
    EXPECT_EQ(rest.Text(), "[6]");
    EXPECT_EQ(rest.v.word, 1);
}

TEST_F(ValuesTest, JoiningAgainAfterTheListChangedShapeFindsItsRealEnd) {
    // Each case joins 9 to a list, changes the list (or what its nodes are linked to) in another way, and joins 10:
    // the second join must add after the list's end as it is now, not where the first join left it.
    const struct {
        const char* name;
        // Gets the list after 9 has been joined, when an end remembered from that join may be out
        // of date.
        void (*change)(tvar& list);
        const char* expect;
    } cases[] = {
        {"nothing in between", [](tvar&) {}, "[1,2,9,10]"},
        {"an element appended with a cursor",
         [](tvar& list) {
             ListNode* cursor = nullptr;
             list_append_int(list, cursor, 5);
         },
         "[1,2,9,5,10]"},
        {"an element put in front", [](tvar& list) { list_prepend_int(list, 0); }, "[0,1,2,9,10]"},
        {"the first element taken",
         [](tvar& list) {
             ScopedVar out;
             list_take_first(list, out.v);
         },
         "[2,9,10]"},
        {"the list joined in front of another",
         [](tvar& list) {
             // The nodes keep their first one, but the one that was last now leads on to the other list's.
             ScopedVar other;
             ListNode* cursor = nullptr;
             list_append_int(other.v, cursor, 7);
             list_concat(other.v, list);
             // The nodes have gone to other, but list still carries its old count; it is reset
             // before being overwritten.
             finalize_var(list);
             list = other.v;
             // Both variables name the same nodes after the plain assignment, so other is cleared
             // to leave list as their one owner.
             other.v = tvar{};
         },
         "[1,2,9,7,10]"},
        {"another list joined to in between",
         [](tvar&) {
             // Joining to an unrelated list may replace whatever end was remembered; the next join
             // to the first list must not add its element here.
             Val other("[3]"), element("4");
             list_append_move(other.v, element.v);
         },
         "[1,2,9,10]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Val list("[1,2]"), nine("9"), ten("10");
        list_append_move(list.v, nine.v);
        c.change(list.v);
        list_append_move(list.v, ten.v);
        EXPECT_EQ(list.Text(), c.expect);
        // The expected lists are flat and not empty, so their commas give the count: [1,2,9,10]
        // has three and so four elements.
        EXPECT_EQ(list.v.word, static_cast<int32_t>(std::count(c.expect, c.expect + std::strlen(c.expect), ',')) + 1);
    }
}

// Element reads by index start where the last read of the same list ended; the list against a plain array through
// random joins, removals, copies and releases (whose nodes are used again) between the reads, which mostly rise.
TEST_F(ValuesTest, ReadsByIndexAgreeWithAPlainArrayWhateverChangedBetween) {
    // The fixed seed makes a failure repeat at the same step.
    std::mt19937 random(4101);
    ScopedVar list;
    set_var_empty_list(list.v);
    std::vector<int32_t> plain;
    // Every element gets a number of its own, so a read that lands on the wrong node shows in the
    // value.
    int32_t next = 0;
    int32_t reads = 0;
    for (int32_t step = 0; step < 20000; ++step) {
        switch (random() % 8) {
            case 0: {
                Val element(std::to_string(++next).c_str());
                list_append_move(list.v, element.v);
                plain.push_back(next);
                break;
            }
            case 1:
                list_prepend_int(list.v, ++next);
                plain.insert(plain.begin(), next);
                break;
            case 2: {
                ScopedVar out;
                // Taking from an empty list gives false, and the array must then be left as it is.
                if (list_take_first(list.v, out.v)) plain.erase(plain.begin());
                break;
            }
            case 3: {
                // A copy takes the list's place and the old nodes are freed, to be used again by later nodes.
                ScopedVar copy;
                copy_var_raw(copy.v, list.v);
                // From here a position remembered in the old nodes would point into freed memory,
                // or into a node reused elsewhere.
                move_var(list.v, copy.v);
                break;
            }
            case 4: {
                ScopedVar front;
                ListNode* cursor = nullptr;
                list_append_int(front.v, cursor, ++next);
                list_concat(list.v, front.v);
                plain.insert(plain.begin(), next);
                break;
            }
            default: {
                // A run of reads, mostly rising, now and then from anywhere, past the end or before the start.
                int32_t i = static_cast<int32_t>(random() % (plain.size() + 3)) - 1;
                // The index rises by 0, 1 or 2, so a run holds repeated reads, neighbours and
                // skips.
                for (int32_t k = 0; k < 6; ++k, i += static_cast<int32_t>(random() % 3)) {
                    const ListNode* node = list_node_at(list.v, i);
                    // Indexes count from 1 and anything lower reads the first element: -1, 0 and 1
                    // all give plain[0]. Past the end, and for every index of an empty list, the
                    // node is null.
                    const size_t at = static_cast<size_t>(std::max(i, 1) - 1);
                    if (at >= plain.size()) {
                        ASSERT_EQ(node, nullptr) << "element " << i << " of " << plain.size();
                    } else {
                        ASSERT_NE(node, nullptr) << "element " << i << " of " << plain.size();
                        ASSERT_EQ(node->value.word, plain[at]) << "element " << i << " at step " << step;
                    }
                    ++reads;
                }
            }
        }
    }
    // Guards against a run that proves little: additions outnumber removals three to one, so the
    // list should grow long, and three steps in eight read.
    EXPECT_GT(plain.size(), 100u);
    EXPECT_GT(reads, 10000);
}

TEST_F(ValuesTest, CopiesAreDeepAndIndependent) {
    Val original("[1,'ab',[2,'cd']]");
    Val copy("'overwritten'");
    copy_var(copy.v, original.v);
    // Change the string inside the original's nested list.
    tvar& nested = original.v.first->next->next->value;
    tvar& text = nested.first->next->value;
    // The joined record must be stored back, since str_rec_concat takes over both of its operands.
    text.str = str_rec_concat(text.str, new_str_rec("ef"));
    set_var_int(original.v.first->value, 9);
    EXPECT_EQ(original.Text(), "[9,ab,[2,cdef]]");
    EXPECT_EQ(copy.Text(), "[1,ab,[2,cd]]");

    // A copy of a part of the target itself.
    copy_var(original.v, original.v.first->next->next->value);
    // The source lay inside the nodes the target gives up, so the copy has to be complete before
    // those are released.
    EXPECT_EQ(original.Text(), "[2,cdef]");
    copy_var(original.v, original.v);
    EXPECT_EQ(original.Text(), "[2,cdef]");

    Val moved("-");
    move_var(moved.v, copy.v);
    EXPECT_EQ(copy.v.kind, VarKind::Empty);
    EXPECT_EQ(moved.Text(), "[1,ab,[2,cd]]");
}

TEST_F(ValuesTest, StringRecordsHoldAnyBytes) {
    // The length is given because a plain literal would end at its zero byte.
    StrRec* a = new_str_rec(std::string_view("a\0b", 3));
    StrRec* b = new_str_rec("cd");
    // The result replaces both operands, which is why b is missing from the records freed at the
    // end.
    a = str_rec_concat(a, b);
    EXPECT_EQ(str_rec_to_string(a), std::string("a\0bcd", 5));
    StrRec* copy = str_rec_copy(a);
    EXPECT_TRUE(str_rec_equal(a, copy));
    StrRec* empty = empty_str_rec();
    EXPECT_EQ(empty->length, 0);
    EXPECT_EQ(empty->bytes, nullptr);
    // Joins two records that have no byte buffer at all.
    empty = str_rec_concat(empty, empty_str_rec());
    EXPECT_EQ(str_rec_to_string(empty), "");
    EXPECT_FALSE(str_rec_equal(a, empty));
    StrRec* number = int_to_str_rec(-12);
    StrRec* real = real_to_str_rec(1e-6);
    EXPECT_EQ(str_rec_to_string(number), "-12");
    EXPECT_EQ(str_rec_to_string(real), "1E-6");
    for (StrRec* s : {a, copy, empty, number, real}) free_str_rec(s);
}

TEST_F(ValuesTest, DeeplyNestedListsAreReleasedWithoutRecursion) {
    Val deep("1");
    // At one stack frame per level, a recursive release would risk running out of stack here.
    for (int k = 0; k < 200000; ++k) list_wrap(deep.v);
    finalize_var(deep.v);
    EXPECT_EQ(deep.v.kind, VarKind::Empty);
}

// A list nested a million deep (a few words of script build one) is copied, compared, written as text and released
// without the machine stack growing with the nesting.
TEST_F(ValuesTest, DeeplyNestedListsAreCopiedComparedAndWrittenWithoutRecursion) {
    constexpr int Depth = 1000000;
    Val deep("[7]");
    // Starts at 1 because [7] is already one level deep, which makes exactly Depth brackets on
    // each side of the text.
    for (int k = 1; k < Depth; ++k) list_wrap(deep.v);
    Val copy("'overwritten'");
    copy_var(copy.v, deep.v);
    EXPECT_TRUE(values_equal(copy.v, deep.v));
    EXPECT_EQ(compare_vars(copy.v, deep.v), 0);
    EXPECT_EQ(copy.Text(), std::string(Depth, '[') + "7" + std::string(Depth, ']'));

    // The innermost element of the copy changed: unequal and ordered by it.
    ListNode* inner = copy.v.first;
    while (inner->value.kind == VarKind::List) inner = inner->value.first;
    set_var_int(inner->value, 8);
    EXPECT_FALSE(values_equal(copy.v, deep.v));
    // Every level holds one element in both values, so the counts never decide and the order comes
    // from 7 against 8 at the bottom.
    EXPECT_EQ(compare_vars(deep.v, copy.v), -1);
    EXPECT_EQ(compare_vars(copy.v, deep.v), 1);

    finalize_var(copy.v);
    finalize_var(deep.v);
    EXPECT_EQ(deep.v.kind, VarKind::Empty);
}

TEST_F(ValuesTest, ReleasingADamagedValueNamesTheRunningInstruction) {
    Install(ImageOf(CodeBuilder().Op(Op::END)));
    tscriptthread& t = Start();
    // The program is never run; the position is set by hand so that the number in the message can
    // be recognised.
    t.ip = 17;
    CurrentThread = &t;
    tvar damaged{};
    // No kind has this number, so finalize_var cannot know what the value owns.
    damaged.kind = static_cast<VarKind>(9);
    try {
        finalize_var(damaged);
        FAIL() << "a damaged value was released without complaint";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Error in \"finalize_var\", report mission name and number 17 to dorvik");
    }
    // The value is emptied although the error was thrown, so releasing it again does not raise the
    // error a second time.
    EXPECT_EQ(damaged.kind, VarKind::Empty);
}

}  // namespace
}  // namespace zorl::testing
