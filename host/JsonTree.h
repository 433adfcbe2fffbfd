// A read-only JSON tree held in two flat arrays, one of values and one of string bytes, so that
// destroying it frees two blocks and never allocates. (The JSON library's own tree frees nested
// values through a stack it allocates in a noexcept destructor: memory running out there ends the
// process.) Parsed by the library's SAX parser, so syntax faults and numbers are the library's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace host
{

class JsonValue
{
public:
    enum class Kind : std::uint8_t
    {
        NUL,
        BOOLEAN,
        INTEGER,  // written with a sign
        UNSIGNED, // an integer of no sign
        FLOAT,
        STRING,
        ARRAY,
        OBJECT,
    };

    // Trivial, so that blocks of values copy as bytes; JsonValue{} is null.
    JsonValue() = default;

    Kind kind() const { return Kind(_sizeAndKind & 0xff); }
    bool is_null() const { return kind() == Kind::NUL; }
    bool is_boolean() const { return kind() == Kind::BOOLEAN; }
    // As the library's: true for INTEGER and UNSIGNED.
    bool is_number_integer() const { return kind() == Kind::INTEGER || kind() == Kind::UNSIGNED; }
    bool is_number_unsigned() const { return kind() == Kind::UNSIGNED; }
    bool is_number() const { return is_number_integer() || kind() == Kind::FLOAT; }
    bool is_string() const { return kind() == Kind::STRING; }
    bool is_array() const { return kind() == Kind::ARRAY; }
    bool is_object() const { return kind() == Kind::OBJECT; }

    // As the library's: the elements of an array, the members of an object, 0 for null, else 1.
    std::size_t size() const { return is_array() || is_object() ? Count() : is_null() ? 0 : 1; }
    bool empty() const { return size() == 0; }

    // Element i of an array (i < size()).
    const JsonValue& operator[](std::size_t i) const { return _value.children[i]; }

    // The value of the member key of an object; null when there is none or this is no object.
    const JsonValue* find(std::string_view key) const;

    // The text of a string.
    std::string_view text() const { return {_value.text, Count()}; }

    // A string, a boolean or a number as T (numbers convert as the library's get does).
    template <typename T> T get() const
    {
        if constexpr (std::is_same_v<T, std::string>)
            return std::string(text());
        else if constexpr (std::is_same_v<T, bool>)
            return _value.boolean;
        else
        {
            static_assert(std::is_arithmetic_v<T>, "a string, a boolean or a number");
            switch (kind())
            {
            case Kind::INTEGER:
                return static_cast<T>(_value.integer);
            case Kind::UNSIGNED:
                return static_cast<T>(_value.natural);
            case Kind::FLOAT:
                return static_cast<T>(_value.real);
            case Kind::BOOLEAN:
                return static_cast<T>(_value.boolean);
            default:
                return T();
            }
        }
    }

    // One member of an object, as it is iterated.
    class Member
    {
    public:
        explicit Member(const JsonValue* at) : _at(at) {}
        std::string_view key() const { return _at[0].text(); }
        const JsonValue& value() const { return _at[1]; }
        const Member& operator*() const { return *this; }
        Member& operator++()
        {
            _at += 2;
            return *this;
        }
        bool operator!=(const Member& other) const { return _at != other._at; }

    private:
        const JsonValue* _at; // the key, followed by the value
    };
    struct Members
    {
        Member first, last;
        Member begin() const { return first; }
        Member end() const { return last; }
    };
    // The members of an object in their order in the text (nothing for any other value).
    Members items() const
    {
        const JsonValue* at = is_object() ? _value.children : nullptr;
        return {Member(at), Member(at ? at + 2 * Count() : nullptr)};
    }

private:
    friend class JsonTreeBuilder;

    std::size_t Count() const { return std::size_t(_sizeAndKind >> 8); }

    union
    {
        bool boolean;
        std::int64_t integer;
        std::uint64_t natural;
        double real;
        const char* text;
        // An array's elements; an object's members as key, value, key, value, ...
        const JsonValue* children;
    } _value;
    // Bytes of a string or children of a container above the kind's 8 bits.
    std::uint64_t _sizeAndKind;
};

// Storage in blocks that never move, so that values can point at their children and strings as
// soon as these are stored. A block holds many small requests (a fourth of its size or less);
// a larger one gets a block of its own. Blocks grow with what is held up to 4 MB, past the size
// from which the core allocator serves blocks from the pages freed before (sdk/src/large_block.h):
// a large tree then costs few fresh pages.
template <typename T> class JsonChunks
{
public:
    // Room for n values, side by side.
    T* Take(std::size_t n)
    {
        if (n > _left)
        {
            const std::size_t size = _held < kSmallest ? kSmallest : _held > kLargest ? kLargest : _held;
            if (n > size / 4)
                return NewBlock(n);
            _at = NewBlock(size);
            _left = size;
        }
        T* const at = _at;
        _at += n;
        _left -= n;
        return at;
    }
    void Clear() { *this = JsonChunks(); }

private:
    static constexpr std::size_t kSmallest = 256;
    static constexpr std::size_t kLargest = (std::size_t(4) << 20) / sizeof(T);

    T* NewBlock(std::size_t n)
    {
        std::unique_ptr<T[]> block(new T[n]);
        _blocks.push_back(std::move(block));
        _held += n;
        return _blocks.back().get();
    }

    std::vector<std::unique_ptr<T[]>> _blocks;
    T* _at = nullptr;
    std::size_t _left = 0;
    std::size_t _held = 0;
};

// A syntax fault's message quotes the text the JSON library's lexer read since the last string or
// number began, which after much white space is most of the file, each control byte written as
// "<U+000A>". Quoted text longer than 2 x kTokenKept bytes (as written) keeps kTokenKept bytes at
// each end and a mark between them, so that the message costs no more than a short one:
// kTokenMark, the bytes left out, a space, the offset in the text where the quoted text starts
// (both in decimal), kTokenMark. No other byte of a message is a control byte.
constexpr char kTokenMark = '\x01';
constexpr std::size_t kTokenKept = 1024;

struct TokenMark
{
    std::size_t at = 0;      // where the mark starts in the message
    std::size_t size = 0;    // the mark's own bytes
    std::size_t leftOut = 0; // the bytes of quoted text it stands for
    std::size_t start = 0;   // the offset in the text where the quoted text starts
};
// The mark in message; false when it holds none.
bool FindTokenMark(std::string_view message, TokenMark& mark);

// Thrown by JsonTree::Parse when the parse reaches a NUL byte, which text does not hold (the JSON
// library would take it for the end of the text): its line and column, counted as the library
// counts a fault's.
struct JsonNulByte
{
    std::size_t line;
    std::size_t column;
};

class JsonTree
{
public:
    JsonTree() = default;
    JsonTree(const JsonTree&) = delete;
    JsonTree& operator=(const JsonTree&) = delete;
    JsonTree(JsonTree&&) = default;
    JsonTree& operator=(JsonTree&&) = default;

    // Reads text as the JSON library's parse does: its exception (parse_error, out_of_range) on a
    // fault, with its message (a long quote marked, see kTokenMark); std::bad_alloc when memory
    // runs out. A NUL byte that the parse reaches throws JsonNulByte; a fault before it is the
    // library's. An object keeps a repeated key at its first place with its last value, as the
    // library's ordered tree does.
    void Parse(const std::string& text);
    // The same, but false, and the tree null, on a syntax fault or a NUL byte.
    bool TryParse(const std::string& text);
    // A tree holding only the string text.
    void SetString(std::string_view text);

    const JsonValue& root() const { return _root; }

private:
    bool Build(const std::string& text, bool throwFaults);

    JsonChunks<JsonValue> _values;
    JsonChunks<char> _text;
    JsonValue _root{};
};

} // namespace host
