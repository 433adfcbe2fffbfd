// The host's JSON tree (read through the JSON library's SAX parser) against the library's own
// ordered tree, and its JSON writer against the library's dump(2).
#include "JsonTree.h"
#include "JsonWrite.h"
#include "host_test_support.h"
#include "sdk/testing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Json = nlohmann::ordered_json;

// Where tree and dom differ, as "PATH: what"; empty when they hold the same values, of the same
// kinds, members in the same order. Walked with a stack, for trees nested 100,000 deep.
std::string Difference(const host::JsonValue& tree, const Json& dom)
{
    struct Pair
    {
        const host::JsonValue* tree;
        const Json* dom;
        std::string path;
    };
    std::vector<Pair> stack{{&tree, &dom, "$"}};
    while (!stack.empty())
    {
        const Pair pair = std::move(stack.back());
        stack.pop_back();
        const host::JsonValue& t = *pair.tree;
        const Json& d = *pair.dom;
        using Kind = host::JsonValue::Kind;
        const std::pair<Json::value_t, Kind> kinds[] = {{Json::value_t::boolean, Kind::BOOLEAN},
                                                        {Json::value_t::number_integer, Kind::INTEGER},
                                                        {Json::value_t::number_unsigned, Kind::UNSIGNED},
                                                        {Json::value_t::number_float, Kind::FLOAT},
                                                        {Json::value_t::string, Kind::STRING},
                                                        {Json::value_t::array, Kind::ARRAY},
                                                        {Json::value_t::object, Kind::OBJECT}};
        Kind expected = Kind::NUL;
        for (const auto& [type, kind] : kinds)
            expected = d.type() == type ? kind : expected;
        if (t.kind() != expected)
            return pair.path + ": kind " + std::to_string(int(t.kind())) + ", not " +
                   std::to_string(int(expected));
        if (t.size() != d.size() || t.empty() != d.empty())
            return pair.path + ": size " + std::to_string(t.size()) + ", not " + std::to_string(d.size());
        if (t.is_number() != d.is_number() || t.is_number_integer() != d.is_number_integer() ||
            t.is_number_unsigned() != d.is_number_unsigned())
            return pair.path + ": number kinds differ";
        bool same = true;
        switch (expected)
        {
        case Kind::BOOLEAN:
            same = t.get<bool>() == d.get<bool>();
            break;
        case Kind::INTEGER:
        case Kind::UNSIGNED:
            same = t.get<std::int64_t>() == d.get<std::int64_t>() &&
                   t.get<unsigned long long>() == d.get<unsigned long long>() &&
                   t.get<double>() == d.get<double>();
            break;
        case Kind::FLOAT:
        {
            const double a = t.get<double>(), b = d.get<double>();
            same = std::memcmp(&a, &b, sizeof a) == 0;
            break;
        }
        case Kind::STRING:
            same = t.get<std::string>() == d.get<std::string>();
            break;
        case Kind::ARRAY:
            for (std::size_t i = 0; i < d.size(); ++i)
                stack.push_back({&t[i], &d[i], pair.path + "[" + std::to_string(i) + "]"});
            break;
        case Kind::OBJECT:
        {
            auto member = t.items().begin();
            for (auto it = d.begin(); it != d.end(); ++it, ++member)
            {
                if ((*member).key() != it.key())
                    return pair.path + ": key \"" + std::string((*member).key()) + "\", not \"" + it.key() +
                           "\"";
                if (t.find(it.key()) != &(*member).value())
                    return pair.path + ": find(\"" + it.key() + "\") misses its member";
                stack.push_back({&(*member).value(), &it.value(), pair.path + "." + it.key()});
            }
            break;
        }
        case Kind::NUL:
            break;
        }
        if (!same)
            return pair.path + ": values differ";
    }
    return {};
}

// An object of count members whose keys repeat: key k % distinct, value k.
std::string RepeatedKeys(int count, int distinct)
{
    std::string text = "{";
    for (int k = 0; k < count; ++k)
        text += (k ? ", \"" : "\"") + std::to_string((k * 7) % distinct) + "\": [" + std::to_string(k) + "]";
    return text + "}";
}

std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// A text of every kind of value, nested.
const char* const kNestedText = R"({"a": [1, -2, 3.5, {"b": [true, false, null, "t\u00e9xt"]}, [[], {}]],
  "c": {"d": {"e": [18446744073709551615, -9223372036854775808, 1e-7, ""]}, "f": "g"}, "a": {"h": [[["i"]]]}})";

TEST(HostJson, TreeHoldsWhatTheLibrarysOrderedTreeHolds)
{
    const std::vector<std::string> texts = {
        "null",
        "true",
        "-0",
        "0",
        "1.5",
        R"("text")",
        "[]",
        "{}",
        "[[], {}, [[]], {\"a\": {}}]",
        kNestedText,
        // Repeated keys: the first place, the last value, also where values are containers.
        R"({"a": 1, "b": 2, "a": 3})",
        R"({"a": {"x": [1, 2]}, "b": [], "a": [3], "c": 0, "a": {"y": null}})",
        R"({"": 1, "": 2})",
        RepeatedKeys(16, 5),
        RepeatedKeys(17, 5),
        RepeatedKeys(1000, 37),
        RepeatedKeys(1000, 1000),
        RepeatedKeys(1000, 1),
        // Keys that differ only after a NUL byte, or in length.
        R"({"a\u0000b": 1, "a\u0000c": 2, "a": 3, "a\u0000b": 4})",
        // Escapes, surrogate pairs and raw UTF-8.
        R"(["\u00e9\ud83d\ude00\u0000\"\\\/\b\f\n\r\t", "é😀", "\u001f"])",
        // Integers at the limits of each kind, and beyond them as floats.
        "[9223372036854775807, 9223372036854775808, 18446744073709551615, 18446744073709551616, "
        "-9223372036854775808, -9223372036854775809, -1, 1e308, -1e-308, 4.9e-324, 1e-400, -0.0, 0.1]",
        Nested(10000, "[", "1", "]"),
        Nested(10000, "{\"k\": ", "{}", "}"),
    };
    for (const std::string& text : texts)
    {
        host::JsonTree tree;
        ASSERT_NO_THROW(tree.Parse(text)) << text.substr(0, 200);
        EXPECT_EQ(Difference(tree.root(), Json::parse(text)), "") << text.substr(0, 200);
        host::JsonTree again;
        ASSERT_TRUE(again.TryParse(text));
        EXPECT_EQ(Difference(again.root(), Json::parse(text)), "") << text.substr(0, 200);
    }
}

// The JSON library's fault message for text; empty when it parses.
std::string LibraryFault(const std::string& text)
{
    try
    {
        const Json parsed = Json::parse(text);
    }
    catch (const Json::exception& fault)
    {
        return fault.what();
    }
    return {};
}

// The fault of the host's tree for text: the library exception's message, "line L, column C" of a
// NUL byte, or empty when text parses.
std::string TreeFault(const std::string& text)
{
    host::JsonTree tree;
    try
    {
        tree.Parse(text);
    }
    catch (const Json::exception& fault)
    {
        return fault.what();
    }
    catch (const host::JsonNulByte& nul)
    {
        return "line " + std::to_string(nul.line) + ", column " + std::to_string(nul.column);
    }
    return {};
}

TEST(HostJson, TreeGivesTheLibrarysSyntaxFaults)
{
    const std::vector<std::string> texts = {
        "",          "[1,",      "[1 2]",     R"({"a" 1})", R"({"a": 1,})",
        R"({1: 2})", "[1] x",    R"(["\x"])", "[\"\xff\"]", "[\"a\nb\"]",
        "1e999",     "[-1e999]", "[01]",      "tru",        Nested(50000, "[", "", ""),
    };
    for (const std::string& text : texts)
    {
        const std::string expected = LibraryFault(text);
        EXPECT_FALSE(expected.empty()) << text.substr(0, 100);
        EXPECT_EQ(TreeFault(text), expected) << text.substr(0, 100);
        host::JsonTree tree;
        EXPECT_FALSE(tree.TryParse(text)) << text.substr(0, 100);
        EXPECT_TRUE(tree.root().is_null());
    }
}

TEST(HostJson, ANulByteIsRefusedWhereItStands)
{
    // The library would end the text at a NUL byte. One the parse reaches is refused at the place
    // the library gives a fault standing there (a control byte in its stead, which JSON holds
    // nowhere either); a fault before it is the library's, as with the NUL.
    using namespace std::string_literals;
    struct Case
    {
        std::string text;
        bool reached;
    };
    const Case cases[] = {
        {"{\"objects\": []}\0, \"junk\":["s, true},
        {"[1,\0 2]"s, true},
        {"[\"a\0b\"]"s, true},
        {"\0{}"s, true},
        {"\0"s, true},
        {"\xEF\xBB\xBF\0"s, true},
        {"\xEF\xBB\0"s, true},
        {"{\n  \"a\":\r\n [tru\0e]}"s, true},
        {"[1e\0]"s, true},
        {"[12\0]"s, true},
        {"12\0"s, true},
        {"{}\n\n   \0\0\0"s, true},
        {"[x\0]"s, false},
        {"{\"a\" 1\0}"s, false},
        {"[1e999\0]"s, false},
        {"[1] 2\0"s, false},
        {"\n{\"a\":}\0"s, false},
    };
    for (const Case& c : cases)
    {
        std::string expected = LibraryFault(c.text);
        if (c.reached)
        {
            std::string standIn = c.text;
            standIn[standIn.find('\0')] = '\x01';
            const std::string fault = LibraryFault(standIn);
            const std::size_t line = fault.find("line ");
            ASSERT_NE(line, std::string::npos) << fault;
            expected = fault.substr(line, fault.find(':', line) - line);
        }
        EXPECT_EQ(TreeFault(c.text), expected) << c.text;
        host::JsonTree tree;
        EXPECT_FALSE(tree.TryParse(c.text)) << c.text;
        EXPECT_TRUE(tree.root().is_null());
    }
}

// text as the library quotes it in a fault: a control byte as "<U+000A>".
std::string QuotedAsTheLibraryDoes(std::string_view text)
{
    std::string out;
    for (const char c : text)
    {
        if (static_cast<unsigned char>(c) >= 0x20)
        {
            out += c;
            continue;
        }
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "<U+00%02X>", unsigned(c));
        out += escaped;
    }
    return out;
}

TEST(HostJson, ALongQuoteInAFaultKeepsItsEndsAndMarksItsMiddle)
{
    // A fault quotes what the lexer read since the last string or number began; quoted past
    // 2 x kTokenKept bytes, the message is the library's with the middle of the quote replaced by
    // a mark of the bytes left out and of where the quote starts in the text.
    const std::size_t kept = host::kTokenKept;
    const std::vector<std::string> texts = {
        "[" + std::string(2 * kept - 2, ' ') + "x]", // quoted whole: exactly 2 x kTokenKept
        "[" + std::string(2 * kept - 1, ' ') + "x]",
        "[" + std::string(2 * kept / 8, '\n') + "x]",
        R"({"a": [)" + std::string(100000, '\n') + "x]}",
        R"({"a": [], "b": )" + testsupport::Repeated(" \t\r\n", 25000) + "tru]",
        R"({"a": ")" + testsupport::Repeated("\xC3\xA9", 30000) + R"(\x"})",
        R"(["a", )" + testsupport::Repeated("\xF0\x9F\x98\x80", 20000) + "]",
        R"({"a": [0, )" + std::string(1, '1') + std::string(50000, '0') + "e999]}",
        R"({"a": ")" + std::string(50000, 'b'),
        "[" + std::string(50000, '7') + ".e]",
        "[" + std::string(100000, '\n'), // the message quotes nothing
    };
    for (const std::string& text : texts)
    {
        const std::string library = LibraryFault(text);
        const std::string ours = TreeFault(text);
        ASSERT_FALSE(library.empty()) << text.substr(0, 100);
        // The quote (these texts hold no "'"), empty when there is none.
        std::size_t open = std::string::npos;
        for (const std::string before : {"last read: '", "overflow parsing '"})
            if (const std::size_t at = library.find(before); at != std::string::npos)
                open = at + before.size();
        const std::size_t close = open == std::string::npos ? open : library.find('\'', open);
        host::TokenMark mark;
        const bool marked = host::FindTokenMark(ours, mark);
        EXPECT_EQ(marked, close - open > 2 * kept) << text.substr(0, 100);
        if (!marked)
        {
            EXPECT_EQ(ours, library) << text.substr(0, 100);
            continue;
        }
        EXPECT_EQ(ours.substr(0, mark.at), library.substr(0, mark.at));
        EXPECT_EQ(ours.substr(mark.at + mark.size), library.substr(mark.at + mark.leftOut));
        // kTokenKept bytes of the quote on each side of the mark.
        EXPECT_EQ(mark.at - open, kept);
        EXPECT_EQ(close - mark.at - mark.leftOut, kept);
        // The text from where the mark says the quote starts, quoted, is what the library quotes.
        const std::string quote = library.substr(open, close - open);
        ASSERT_LE(mark.start, text.size());
        EXPECT_EQ(QuotedAsTheLibraryDoes(std::string_view(text).substr(mark.start)).substr(0, quote.size()),
                  quote)
            << text.substr(0, 100);
    }
}

TEST(HostJson, SetStringHoldsTheTextAsIs)
{
    host::JsonTree tree;
    tree.SetString(std::string("a\0\"b", 4));
    ASSERT_TRUE(tree.root().is_string());
    EXPECT_EQ(tree.root().get<std::string>(), std::string("a\0\"b", 4));
}

// With each allocation in turn failing, a parse ends in a whole tree or in std::bad_alloc, and the
// tree goes without allocating: a destructor that allocates and fails ends the process.
TEST(HostJson, TreeIsWholeOrBadAllocAtEveryFailingAllocation)
{
    if (!sdktest::BigBlocksAreKept())
        GTEST_SKIP() << "address sanitizer build: operator new is not the host core's";
    const std::string text = std::string("[") + kNestedText + ", " + RepeatedKeys(40, 9) + ", " +
                             Nested(300, "{\"k\": [", "\"deep\"", "]}") + "]";
    const Json expected = Json::parse(text);
    sdktest::FailAllocationAt(INT64_MAX);
    {
        host::JsonTree tree;
        tree.Parse(text);
    }
    const Int64 allocations = sdktest::CountedAllocations();
    sdktest::FailAllocationAt(0);
    ASSERT_GT(allocations, 10);
    for (Int64 n = 1; n <= allocations + 1; ++n)
    {
        bool ranOut = false;
        std::string difference;
        {
            host::JsonTree tree;
            sdktest::FailAllocationAt(n);
            try
            {
                tree.Parse(text);
            }
            catch (const std::bad_alloc&)
            {
                ranOut = true;
            }
            sdktest::FailAllocationAt(0);
            if (!ranOut)
                difference = Difference(tree.root(), expected);
            sdktest::FailAllocationAt(1); // for the tree's destruction
        }
        sdktest::FailAllocationAt(0);
        EXPECT_EQ(ranOut, n <= allocations) << n;
        EXPECT_EQ(difference, "") << n;
    }
}

// Writes dom through writer as its values come, depth first (a test of the layout, not of speed).
void WriteAll(host::JsonWriter& writer, const Json& dom)
{
    switch (dom.type())
    {
    case Json::value_t::object:
        writer.BeginObject();
        for (auto it = dom.begin(); it != dom.end(); ++it)
        {
            writer.Key(it.key());
            WriteAll(writer, it.value());
        }
        return writer.EndObject();
    case Json::value_t::array:
        writer.BeginArray();
        for (const Json& item : dom)
            WriteAll(writer, item);
        return writer.EndArray();
    case Json::value_t::boolean:
        return writer.Value(dom.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return writer.Value(dom.get<Int64>());
    case Json::value_t::number_float:
        return writer.Value(dom.get<Float>());
    case Json::value_t::string:
        return writer.Value(dom.get<std::string>());
    default:
        return writer.Value(nullptr);
    }
}

TEST(HostJson, WriterLaysOutAsDumpTwo)
{
    const std::vector<std::string> texts = {
        "null",
        "[]",
        "{}",
        "[[]]",
        "[{}]",
        R"({"a": {}, "b": []})",
        R"([1, [2, [3, []], {}], {"x": {"y": {"z": [null]}}}])",
        R"({"a": [1, -2, 3.5, {"b": [true, false, null, "t\u00e9xt"]}, [[], {}]], "c": {"d": {"e": [""]}}})",
        R"({"s": "\u00e9\ud83d\ude00\u0000\"\\/\b\f\n\r\t\u001f\u007f", "\n": 1})",
        "[9223372036854775807, -9223372036854775808, 0, -0.0, 1e308, 4.9e-324, 0.1, 100.0, 1e21, 1e-7]",
        Nested(200, "{\"k\": [", "1", "]}"),
    };
    for (const std::string& text : texts)
    {
        const Json dom = Json::parse(text);
        std::string written;
        host::JsonWriter writer(written);
        WriteAll(writer, dom);
        EXPECT_EQ(written, dom.dump(2)) << text.substr(0, 100);
    }

    // Scalars the scene writer makes: non-finite floats, vectors, matrices.
    std::string written;
    host::JsonWriter writer(written);
    writer.BeginArray();
    writer.StoredFloat(std::numeric_limits<Float>::infinity());
    writer.StoredFloat(-std::numeric_limits<Float>::infinity());
    writer.StoredFloat(std::numeric_limits<Float>::quiet_NaN());
    writer.StoredFloat(-2.5);
    writer.Value(Vector(1.0 / 3.0, -0.0, 1e300));
    writer.Value(Matrix({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 2}));
    writer.Value(std::vector<std::array<Int32, 2>>{{0, 1}, {2, 3}});
    writer.Value(std::vector<Int32>{});
    writer.EndArray();
    const Json vector = Json::array({1.0 / 3.0, -0.0, 1e300});
    Json matrix = Json::object();
    matrix["offset"] = Json::array({1.0, 2.0, 3.0});
    matrix["v1"] = Json::array({0.0, 1.0, 0.0});
    matrix["v2"] = Json::array({-1.0, 0.0, 0.0});
    matrix["v3"] = Json::array({0.0, 0.0, 2.0});
    const Json expected =
        Json::array({"inf", "-inf", "nan", -2.5, vector, matrix,
                     Json::array({Json::array({0, 1}), Json::array({2, 3})}), Json::array()});
    EXPECT_EQ(written, expected.dump(2));
}

TEST(HostJson, WriterRefusesWhatDumpRefuses)
{
    std::string expected, got;
    try
    {
        const std::string dumped = Json::array({"ok", "bad \xff byte"}).dump(2);
    }
    catch (const Json::exception& fault)
    {
        expected = fault.what();
    }
    try
    {
        std::string written;
        host::JsonWriter writer(written);
        writer.BeginArray();
        writer.Value("ok");
        writer.Value(std::string("bad \xff byte"));
    }
    catch (const Json::exception& fault)
    {
        got = fault.what();
    }
    EXPECT_NE(expected, "");
    EXPECT_EQ(got, expected);
}

} // namespace
