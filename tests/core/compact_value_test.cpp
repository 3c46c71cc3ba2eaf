/*
 * Tests that `Value` keeps its content and kind while packed into sixteen bytes. Parameter tables
 * supply the values, and shared test bodies put each one through copies, moves, assignments,
 * swaps, growing rows and relocation. Texts get the most attention because they come in several
 * forms: short Latin-1 inside the value, longer Latin-1 in a box, and UTF-16 in a box. The forms
 * must be indistinguishable to a reader, so the tests compare them with a plain `QString` and with
 * each other. Other tests cover list identity and text boxes shared between threads.
 */
#include "core/value.h"

#include <QList>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace plenwick;
using namespace Qt::StringLiterals;

namespace {

// Values whose payload or box the 16-byte layout could lose: each must come out of a copy,
// a move, an assignment and a row of cells exactly as it went in.
struct KeptCase {
    // Becomes part of the test's name, so it must be unique in its table and use only letters,
    // digits and underscores.
    const char *label;
    // A factory, so the value is built inside the running test and not while the table is set up.
    std::function<Value()> make;
    // Run again after every step of the test. An `ASSERT` in it leaves just this function, so the
    // later steps still run.
    std::function<void(const Value &)> check;
};

class KeptCases : public testing::TestWithParam<KeptCase> {};

// Repeats a to z up to 100,000 characters, far beyond what fits in a value. The changing letters
// reveal a shifted or cut copy, which a single repeated letter would partly hide; the last one, at
// index 99,999, is "d".
QString longText()
{
    QString text;
    for (int i = 0; i < 100'000; ++i)
        text += QChar(u'a' + i % 26);
    return text;
}

const QString nonBmp = u"a\U0001F600b\U00010348"_s; // two characters outside the BMP

// Takes one value through every way of passing it on and checks the result after each step.
// `original` is const and is checked again at the end, so damage done through a copy that shares
// its box would show.
TEST_P(KeptCases, ThroughCopiesMovesAndRows)
{
    const KeptCase &c = GetParam();
    const Value original = c.make();
    c.check(original);

    Value copy = original;
    c.check(copy);
    Value moved = std::move(copy);
    c.check(moved);
    EXPECT_TRUE(copy.isNone()); // NOLINT(bugprone-use-after-move): a moved-from value is none

    // Starts as a number, so the assignment has to replace the kind as well as the payload.
    Value assigned(int64_t(7));
    assigned = original;
    c.check(assigned);
    assigned = assigned; // self-assignment keeps the value
    c.check(assigned);
    // Starts as a boxed text, so the move has to let go of a box it already holds.
    Value other(u"other"_s);
    other = std::move(assigned);
    c.check(other);

    ValueList row(3, original);
    row.resize(1000, original); // reallocation moves every cell
    for (const Value &cell : row)
        c.check(cell);
    // The copy is checked after the first row is emptied: its cells must hold their own share of
    // any box.
    ValueList rowCopy = row;
    row.clear();
    c.check(rowCopy.back());
    c.check(original);
}

// Each entry pairs a factory with the check for exactly that value. The checks test the kind first
// with `ASSERT`, because reading a payload as the wrong kind would make the following lines
// meaningless.
INSTANTIATE_TEST_SUITE_P(CompactValue, KeptCases,
    testing::Values(KeptCase { "long_text", [] { return Value(longText()); },
                        [](const Value &v) {
                            ASSERT_TRUE(v.isText());
                            EXPECT_EQ(v.text().size(), 100'000);
                            EXPECT_EQ(v.text(), longText());
                        } },
        KeptCase { "non_bmp_text", [] { return Value(nonBmp); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), nonBmp);
                // Counts UTF-16 units: 1 + 2 + 1 + 2 = 6, as both characters outside the BMP take
                // a surrogate pair. Decoded to UCS-4 the text has 4 characters.
                EXPECT_EQ(v.text().size(), 6);
                EXPECT_EQ(v.text().toUcs4().size(), 4);
            } },
        KeptCase { "empty_text", [] { return Value(QString()); },
            [](const Value &v) {
                // An empty text, even from a null `QString`, is still a text and not none.
                ASSERT_TRUE(v.isText());
                EXPECT_TRUE(v.text().isEmpty());
            } },
        KeptCase { "compact_long_latin1_text",
            [] { return Value::compactText(QStringView(u"caf\u00e9 \u00ff"_s + longText())); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), u"caf\u00e9 \u00ff"_s + longText());
                // Holds although é and ÿ lie above ASCII, since Latin-1 gives each a single byte.
                // In UTF-8 they would take two.
                EXPECT_EQ(v.textView().size_bytes(), v.textView().size()); // one byte a character
            } },
        KeptCase { "compact_eight_characters_inline",
            [] { return Value::compactText(QByteArrayView("M\xc3\xbcller 1")); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), u"M\u00fcller 1"_s);
                // The input is 9 bytes of UTF-8, with ü taking two, but the size counts the 8
                // characters.
                EXPECT_EQ(v.textView().size(), 8);
            } },
        KeptCase { "compact_nine_characters_inline",
            [] { return Value::compactText(QByteArrayView("ninechars")); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), u"ninechars"_s);
            } },
        KeptCase { "compact_thirteen_characters_inline",
            [] {
                // The literal is split before "e" because a hex escape takes in every hex digit
                // that follows: "\x9fe" would be read as one escape.
                return Value::compactText(QByteArrayView("M\xc3\xbcller Stra\xc3\x9f"
                                                         "e"));
            },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), u"M\u00fcller Stra\u00dfe"_s);
                EXPECT_EQ(v.textView().size(), 13);
            } },
        KeptCase { "compact_sixteen_characters_boxed",
            [] { return Value::compactText(QByteArrayView("River Quiet 3531")); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), u"River Quiet 3531"_s);
            } },
        KeptCase { "compact_empty_text", [] { return Value::emptyText(); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_TRUE(v.text().isEmpty());
                // Checked on its own because `QString` comparison treats null and empty as equal.
                EXPECT_FALSE(v.text().isNull());
                EXPECT_EQ(v.defaultText(), u""_s);
            } },
        KeptCase { "compact_non_bmp_stays_utf16",
            [] { return Value::compactText(nonBmp.toUtf8()); },
            [](const Value &v) {
                ASSERT_TRUE(v.isText());
                EXPECT_EQ(v.text(), nonBmp);
                // One character outside Latin-1 is enough to keep the whole text at two bytes per
                // unit.
                EXPECT_EQ(v.textView().size_bytes(), 2 * v.textView().size());
            } },
        KeptCase { "negative_zero", [] { return Value(-0.0); },
            [](const Value &v) {
                ASSERT_TRUE(v.isDouble());
                // -0.0 == 0.0 is true, so an equality check would miss a lost sign.
                EXPECT_TRUE(std::signbit(v.toDouble()));
                EXPECT_EQ(v.defaultText(), u"-0.0"_s);
            } },
        KeptCase { "nan", [] { return Value(std::numeric_limits<double>::quiet_NaN()); },
            [](const Value &v) {
                ASSERT_TRUE(v.isDouble());
                // NaN differs from itself, so `EXPECT_EQ` could not be used.
                EXPECT_TRUE(std::isnan(v.toDouble()));
            } },
        KeptCase { "int64_max", [] { return Value(std::numeric_limits<int64_t>::max()); },
            [](const Value &v) {
                ASSERT_TRUE(v.isInt());
                // A double cannot hold 2^63 - 1 exactly, so a detour through one would fail here.
                EXPECT_EQ(v.toInt(), std::numeric_limits<int64_t>::max());
            } },
        KeptCase { "false", [] { return Value(false); },
            [](const Value &v) {
                ASSERT_TRUE(v.isBool());
                EXPECT_FALSE(v.toBool());
            } },
        KeptCase { "latest_local_date_time",
            [] { return Value(*DateTime::fromMicroseconds(DateTime::maxMicroseconds, false)); },
            [](const Value &v) {
                ASSERT_TRUE(v.isDateTime());
                // The extreme count and the local or UTC flag must both survive in one value. The
                // next case takes the opposite end of the range with the opposite flag.
                EXPECT_EQ(v.dateTime().microsecondsSinceEpoch(), DateTime::maxMicroseconds);
                EXPECT_FALSE(v.dateTime().isUtc());
            } },
        KeptCase { "earliest_utc_date_time",
            [] { return Value(*DateTime::fromMicroseconds(-DateTime::maxMicroseconds, true)); },
            [](const Value &v) {
                ASSERT_TRUE(v.isDateTime());
                EXPECT_EQ(v.dateTime().microsecondsSinceEpoch(), -DateTime::maxMicroseconds);
                EXPECT_TRUE(v.dateTime().isUtc());
                EXPECT_EQ(v.dateTime().defaultText(),
                    DateTime::fromMicroseconds(-DateTime::maxMicroseconds, true)->defaultText());
            } },
        KeptCase { "list_of_texts_and_lists",
            [] {
                return Value::list(
                    { Value(nonBmp), Value::list({ Value(longText()) }), Value(-0.0), Value() });
            },
            [](const Value &v) {
                ASSERT_TRUE(v.isList());
                // Stops the check before the indexing below could run past a list that came out
                // shorter.
                ASSERT_EQ(v.items().size(), 4u);
                EXPECT_EQ(v.items()[0].text(), nonBmp);
                EXPECT_EQ(v.items()[1].items()[0].text(), longText());
                EXPECT_TRUE(std::signbit(v.items()[2].toDouble()));
                EXPECT_TRUE(v.items()[3].isNone());
            } },
        KeptCase { "map",
            [] {
                return Value::map({ { nonBmp, Value(u"x"_s) } });
            },
            [](const Value &v) {
                ASSERT_TRUE(v.isMap());
                ASSERT_EQ(v.entries().size(), 1u);
                // The key has characters outside the BMP too, so keys are tested as well as
                // values.
                EXPECT_EQ(v.entries()[0].first, nonBmp);
                EXPECT_EQ(v.entries()[0].second.text(), u"x"_s);
            } }),
    [](const auto &info) { return std::string(info.param.label); });

TEST(CompactValue, IsSixteenBytes)
{
    // Fifteen inline characters leave a single byte of the sixteen for everything else the value
    // must record.
    EXPECT_EQ(sizeof(Value), 16u);
}

// A text is one value in every form: the loaders' compact forms and the QString box compare,
// hash, order and print alike, also against each other.
TEST(CompactValue, TextFormsAgree)
{
    // The lengths 13, 14, 15 and 16 lie around the inline limit. "B" sorts before "a" by character
    // code, and the last text begins with the whole of "a", which tests ordering between a text
    // and its own prefix.
    const QString texts[] = { u""_s, u"a"_s, u"North"_s, u"12345678"_s, u"123456789"_s,
        u"Heart Mist 51"_s, u"Heart Mist 514"_s, u"River Quiet 353"_s, u"River Quiet 3531"_s,
        u"M\u00fcller Stra\u00dfe"_s, u"said \"caf\u00e9\", handle with care"_s, u"\u00ff\u00e0"_s,
        u"B"_s, u"a"_s + longText() };
    for (const QString &text : texts) {
        const Value boxed(text);
        const Value compact = Value::compactText(QStringView(text));
        const Value fromUtf8 = Value::compactText(QByteArrayView(text.toUtf8()));
        for (const Value *v : { &compact, &fromUtf8 }) {
            // Cut to 20 characters so that a failure on the longest text does not print all
            // 100,001.
            SCOPED_TRACE(text.left(20).toStdString());
            EXPECT_EQ(v->text(), text);
            EXPECT_TRUE(v->identical(boxed));
            EXPECT_TRUE(boxed.identical(*v));
            EXPECT_EQ(v->textHash(), boxed.textHash());
            // Ties the hash to that of `QString` itself, beyond the forms agreeing among
            // themselves.
            EXPECT_EQ(v->textHash(), qHash(text));
            EXPECT_EQ(v->defaultText(), boxed.defaultText());
            // A list prints its texts as they are, without added quotes or escapes, including the
            // one that contains quotation marks.
            EXPECT_EQ(Value::list({ *v }).defaultText(), u"["_s + text + u"]"_s);
        }
    }
    // Covers all 14 x 14 = 196 ordered pairs, each text with itself included, with a compact form
    // on the left and a boxed one on the right.
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            const int expected = QString::compare(a, b, Qt::CaseSensitive);
            const int actual
                = QAnyStringView::compare(Value::compactText(QStringView(a)).textView(),
                    Value(b).textView(), Qt::CaseSensitive);
            // Only the sign of a comparison is specified, so the two results are compared by sign
            // and not by number.
            EXPECT_EQ(expected < 0, actual < 0);
            EXPECT_EQ(expected == 0, actual == 0);
        }
    }
    // A text is not identical to a longer one it begins, nor is an empty text identical to none.
    EXPECT_FALSE(Value::compactText(QStringView(u"ab")).identical(Value(u"abc"_s)));
    EXPECT_FALSE(Value::emptyText().identical(Value()));
}

TEST(CompactValue, ListKeepsIdentityThroughCells)
{
    const Value list = Value::list({ Value(int64_t(1)) });
    ValueList row { list, Value(u"t"_s) };
    ValueList moved = std::move(row);
    EXPECT_TRUE(moved[0].identical(list));
    EXPECT_EQ(moved[0].listPtr(), list.listPtr());
    // Lists are identical by being the same list: equal items in a separately made list do not
    // suffice.
    EXPECT_FALSE(moved[0].identical(Value::list({ Value(int64_t(1)) })));
}

// Rows are built and read on several threads: values sharing one text box are copied and
// dropped on all of them, and the text outlives every copy but the last.
TEST(CompactValue, SharedTextAcrossThreads)
{
    std::vector<ValueList> rows(4);
    {
        // Lives in the inner block, and each thread's function captures its own copy. Once the
        // block ends, the cells in `rows` are what keeps the box alive.
        const Value shared(nonBmp);
        std::vector<std::thread> threads;
        for (ValueList &row : rows)
            threads.emplace_back([&row, shared] {
                // Every pass adds a copy and every odd pass drops it again, so 20,000 passes leave
                // 10,000 cells. Copying and dropping on four threads at once puts the box's shared
                // count under load.
                for (int i = 0; i < 20'000; ++i) {
                    row.push_back(shared);
                    if (i % 2)
                        row.pop_back();
                }
            });
        // The threads write to `rows` by reference, so all must have finished before the rows are
        // read below.
        for (std::thread &thread : threads)
            thread.join();
    }
    for (const ValueList &row : rows) {
        ASSERT_EQ(row.size(), 10'000u);
        EXPECT_EQ(row.front().text(), nonBmp);
        EXPECT_EQ(row.back().text(), nonBmp);
    }
}

} // namespace

// A relocated value is the same value in a new box of its own; values that shared a box
// share the one copy the memo made, and lists and maps keep their identity.
struct RelocatedCase {
    const char *label;
    std::function<Value()> make;
    bool newBox; // the relocated text no longer shares the original's box
};

class RelocatedCases : public testing::TestWithParam<RelocatedCase> {};

// Relocates a value twice over: first while it alone holds its box, then while a second value
// shares it. The memo has to stay empty in the first case and hold one entry for a box in the
// second.
TEST_P(RelocatedCases, SameValueInItsOwnBox)
{
    const RelocatedCase &c = GetParam();
    // No copy may be taken before the memo check below, as a second holder of the box would change
    // what is being tested.
    Value original = c.make();
    Value::RelocatedTexts copies;
    const Value moved = original.relocated(copies);
    EXPECT_TRUE(moved.identical(original));
    EXPECT_EQ(moved.kind(), original.kind());
    if (original.isText()) {
        EXPECT_EQ(moved.text(), original.text());
        EXPECT_EQ(moved.textHash(), original.textHash());
    }
    if (c.newBox) {
        EXPECT_FALSE(moved.sharesTextWith(original));
    }
    EXPECT_TRUE(copies.empty()) << "a box held by one value needs no memo";

    // Held twice: both relocations share one copy, apart from the original.
    const Value second = original;
    // One fresh memo serves both calls; it is how the second call finds the copy that the first
    // one made.
    Value::RelocatedTexts sharedCopies;
    const Value a = original.relocated(sharedCopies);
    const Value b = second.relocated(sharedCopies);
    EXPECT_TRUE(a.identical(original));
    EXPECT_TRUE(b.identical(original));
    if (c.newBox) {
        EXPECT_TRUE(a.sharesTextWith(b));
        EXPECT_FALSE(a.sharesTextWith(original));
        EXPECT_EQ(sharedCopies.size(), 1u);
    }
}

// "FifteenInline" and "SixteenLatin1Box" differ by one "!" and fall on either side of the inline
// limit. An empty text takes a box when made from a `QString` but none when made by `emptyText`.
// The list expects no new box because it stays the same list.
INSTANTIATE_TEST_SUITE_P(CompactValue, RelocatedCases,
    testing::Values(
        RelocatedCase { "Latin1Box",
            [] { return Value::compactText(QStringView(u"caf\u00e9 au lait, long enough")); },
            true },
        RelocatedCase { "Utf16Box", [] { return Value(QString(nonBmp)); }, true },
        RelocatedCase {
            "LongText", [] { return Value::compactText(QStringView(longText())); }, true },
        RelocatedCase { "EmptyUtf16Box", [] { return Value(QString(u""_s)); }, true },
        RelocatedCase {
            "Inline", [] { return Value::compactText(QStringView(u"eight ch")); }, false },
        RelocatedCase { "FifteenInline",
            [] { return Value::compactText(QStringView(u"Heart Mist 51\u00e9\u00ff")); }, false },
        RelocatedCase { "SixteenLatin1Box",
            [] { return Value::compactText(QStringView(u"Heart Mist 51\u00e9\u00ff!")); }, true },
        RelocatedCase { "EmptyInline", [] { return Value::emptyText(); }, false },
        RelocatedCase { "Number", [] { return Value(-0.0); }, false },
        RelocatedCase { "None", [] { return Value(); }, false },
        RelocatedCase { "List",
            [] {
                return Value::list({ Value(u"in a list"_s), Value(int64_t(2)) });
            },
            false }),
    [](const auto &info) { return std::string(info.param.label); });

namespace {

// Texts around the inline capacity, from UTF-16 and from UTF-8 alike: up to 15 Latin-1
// characters are held in the value itself, one more takes a box, and in either form the text
// reads, hashes and compares as its QString does through copies, moves, swaps and relocation.
struct InlineBoundaryCase {
    const char *label;
    QString text;
    // Expected place of the characters: true inside the value, false in a box.
    bool inlined;
};

// The `inlined` column below is written for a limit of 15, so a changed limit stops the build
// until the table is adapted.
static_assert(Value::inlineCapacity == 15);

// The limit counts characters and not UTF-8 bytes: "fourteen_latin1" is 17 bytes in UTF-8, with
// three accented letters of two bytes each, and is still held inline. Every text here is Latin-1,
// which the one-byte check in `expectHolds` relies on. Two cases end in ÿ, whose byte has all bits
// set.
const InlineBoundaryCase inlineBoundaryCases[] = {
    { "empty", u""_s, true },
    { "one_latin1", u"\u00e9"_s, true },
    { "eight", u"Mist 512"_s, true },
    { "nine", u"Heart 519"_s, true },
    { "ten_latin1", u"caf\u00e9 cr\u00e8me"_s, true },
    { "twelve", u"Heart Mist 5"_s, true },
    { "thirteen", u"Heart Mist 51"_s, true },
    { "thirteen_latin1", u"M\u00fcller Stra\u00dfe"_s, true },
    { "thirteen_ending_in_0xff", u"Heart Mist 5\u00ff"_s, true },
    { "fourteen", u"Heart Mist 514"_s, true },
    { "fourteen_latin1", u"Cr\u00e8me br\u00fbl\u00e9e 1"_s, true },
    { "fifteen", u"River Quiet 353"_s, true },
    { "fifteen_ending_in_0xff", u"River Quiet 35\u00ff"_s, true },
    { "sixteen", u"River Quiet 3531"_s, false },
    { "sixteen_latin1", u"Cr\u00e8me br\u00fbl\u00e9e 123"_s, false },
};

// The text's characters lie within the value's own sixteen bytes.
bool heldInTheValue(const Value &v)
{
    // Compared as integers because ordering pointers into unrelated objects gives no specified
    // result in C++.
    const auto at = reinterpret_cast<uintptr_t>(v.textView().data());
    const auto begin = reinterpret_cast<uintptr_t>(&v);
    return at >= begin && at < begin + sizeof(Value);
}

// The compact forms of a text, made from UTF-16 and from UTF-8.
std::array<Value, 2> compactForms(const QString &text)
{
    // The UTF-8 bytes are a temporary that ends with this statement, so the returned value must
    // own its characters.
    return { Value::compactText(QStringView(text)),
        Value::compactText(QByteArrayView(text.toUtf8())) };
}

// Checks one value against its table row through every way of reading it. It takes the value by
// reference because `heldInTheValue` compares addresses; a copy would test another object.
void expectHolds(const Value &v, const InlineBoundaryCase &c)
{
    ASSERT_TRUE(v.isText());
    EXPECT_EQ(v.text(), c.text);
    EXPECT_FALSE(v.text().isNull());
    EXPECT_EQ(v.textView().size(), c.text.size());
    EXPECT_EQ(v.textView().size_bytes(), c.text.size()); // one byte a character
    EXPECT_EQ(heldInTheValue(v), c.inlined);
    EXPECT_EQ(Value(v).sharesTextWith(v), !c.inlined); // a copy shares a box, if there is one
    EXPECT_EQ(v.textHash(), qHash(c.text));
    EXPECT_TRUE(v.identical(Value(c.text)));
    EXPECT_TRUE(Value(c.text).identical(v));
    EXPECT_EQ(v.defaultText(), c.text);
    EXPECT_EQ(Value::list({ v }).defaultText(), u"["_s + c.text + u"]"_s);
    // Declared outside the call because the view may point into it and must not outlive it.
    QString scratch;
    EXPECT_EQ(v.utf16View(scratch), QStringView(c.text));
}

class InlineBoundary : public testing::TestWithParam<InlineBoundaryCase> {};

// Runs both compact forms through the same steps and calls `expectHolds` after each, so content
// and place are tested together.
TEST_P(InlineBoundary, HeldAndKeptAsItsQString)
{
    const InlineBoundaryCase &c = GetParam();
    for (const Value &made : compactForms(c.text)) {
        expectHolds(made, c);
        Value copy = made;
        // An inline copy must read from its own bytes: a pointer carried over from `made` would
        // lie outside this value and fail the address check.
        expectHolds(copy, c);
        Value moved = std::move(copy);
        expectHolds(moved, c);
        EXPECT_TRUE(copy.isNone()); // NOLINT(bugprone-use-after-move): a moved-from value is none
        Value swapped(int64_t(3));
        // Swaps a text with a number, so both the kind and the payload have to change sides.
        swapped.swap(moved);
        expectHolds(swapped, c);
        EXPECT_EQ(moved.toInt(), 3);
        ValueList row(2, made);
        row.resize(100, made); // reallocation moves every cell
        expectHolds(row.front(), c);
        expectHolds(row.back(), c);
        Value::RelocatedTexts copies;
        const Value relocated = made.relocated(copies);
        expectHolds(relocated, c);
        // Holds on both sides of the limit: an inline text has no box to share, and a boxed one
        // has moved to a new box.
        EXPECT_FALSE(relocated.sharesTextWith(made));
        // Copying, growing the row and relocating must all have left the source as it was.
        expectHolds(made, c);
    }
    const auto [fromUtf16, fromUtf8] = compactForms(c.text);
    EXPECT_TRUE(fromUtf16.identical(fromUtf8));
    EXPECT_EQ(fromUtf16.textHash(), fromUtf8.textHash());
}

INSTANTIATE_TEST_SUITE_P(CompactValue, InlineBoundary, testing::ValuesIn(inlineBoundaryCases),
    [](const auto &info) { return std::string(info.param.label); });

// Assignment and swap between texts of every length and form, and values of every other
// kind: each side ends as exactly the other's value, and a shorter text keeps nothing of a
// longer one it replaced.
TEST(InlineBoundary, AssignedAndSwappedAcrossFormsAndKinds)
{
    // The 15 cases give 225 pairs, covering inline over box, box over inline, and short over long
    // as well as the reverse.
    for (const InlineBoundaryCase &to : inlineBoundaryCases) {
        for (const InlineBoundaryCase &from : inlineBoundaryCases) {
            SCOPED_TRACE(std::string(to.label) + " = " + from.label);
            const Value source = Value::compactText(QByteArrayView(from.text.toUtf8()));
            Value target = Value::compactText(QStringView(to.text));
            target = source;
            expectHolds(target, from);
            Value other = Value::compactText(QStringView(to.text));
            // After the swap `other` has the `from` text and `target` is back to the `to` text, so
            // the move below again replaces a different value.
            other.swap(target);
            expectHolds(other, from);
            expectHolds(target, to);
            target = std::move(other);
            expectHolds(target, from);
        }
    }
    // "in a QString" would fit inline by length, but it is made from a `QString` and so is boxed;
    // it brings that form into the mix along with the other kinds.
    const Value others[] = { Value(), Value(int64_t(-1)), Value(-0.0), Value(true),
        Value(u"in a QString"_s), Value(*DateTime::fromMicroseconds(1'700'000'000'000'000, true)),
        Value::list({ Value(u"x"_s) }) };
    for (const InlineBoundaryCase &c : inlineBoundaryCases) {
        for (const Value &other : others) {
            SCOPED_TRACE(
                std::string(c.label) + " and a " + Value::kindName(other.kind()).toStdString());
            // Starts as a copy of `other`, so the text replaces that kind; two lines on, the same
            // value goes back the other way.
            Value target = other;
            target = Value::compactText(QStringView(c.text));
            expectHolds(target, c);
            target = other;
            EXPECT_EQ(target.kind(), other.kind());
            // For the list this also demands the same list, not one with equal items.
            EXPECT_TRUE(target.identical(other));
            Value text = Value::compactText(QStringView(c.text));
            text.swap(target);
            expectHolds(target, c);
            EXPECT_TRUE(text.identical(other));
            if (other.isDateTime()) {
                // Reads the flag directly, so that a date and time which kept its count but lost
                // UTC is caught.
                EXPECT_TRUE(text.dateTime().isUtc());
            }
        }
    }
}

} // namespace
