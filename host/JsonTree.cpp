#include "JsonTree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace host
{

namespace
{

// The bytes of a text as the JSON library reads them. A type of our own, so that the library's
// lexer over it is an instantiation of this file alone, whose quoting of the last token for a
// fault's message is ours (below).
class TextIterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TextIterator() = default;
    explicit TextIterator(const char* at) : _at(at) {}
    reference operator*() const { return *_at; }
    TextIterator& operator++()
    {
        ++_at;
        return *this;
    }
    TextIterator operator++(int)
    {
        const TextIterator before = *this;
        ++_at;
        return before;
    }
    bool operator==(const TextIterator& other) const { return _at == other._at; }
    bool operator!=(const TextIterator& other) const { return _at != other._at; }

private:
    const char* _at = nullptr;
};

// The library's lexer over it.
using TextLexer =
    nlohmann::detail::lexer<nlohmann::ordered_json, nlohmann::detail::iterator_input_adapter<TextIterator>>;

// A byte the library quotes as "<U+000A>".
bool IsControl(char c)
{
    return static_cast<unsigned char>(c) <= 0x1F;
}

std::size_t QuotedSize(char c)
{
    return IsControl(c) ? 8 : 1;
}

// One byte of quoted text as the library writes it.
void AppendQuoted(std::string& out, char c)
{
    if (!IsControl(c))
    {
        out.push_back(c);
        return;
    }
    char escaped[9];
    std::snprintf(escaped, sizeof escaped, "<U+%.4X>", unsigned(static_cast<unsigned char>(c)));
    out += escaped;
}

// token quoted as the library quotes it, or its two ends and a mark (kTokenMark) when it is
// long; start is its offset in the text.
std::string QuotedToken(const std::vector<char>& token, std::size_t start)
{
    const std::size_t size =
        token.size() + 7 * std::size_t(std::count_if(token.begin(), token.end(), IsControl));
    std::string out;
    if (size <= 2 * kTokenKept)
    {
        out.reserve(size);
        for (const char c : token)
            AppendQuoted(out, c);
        return out;
    }
    for (std::size_t i = 0; out.size() < kTokenKept; ++i)
        AppendQuoted(out, token[i]);
    out.resize(kTokenKept);
    std::size_t last = token.size(); // the tail's first raw byte
    for (std::size_t tail = 0; tail < kTokenKept;)
        tail += QuotedSize(token[--last]);
    std::string tail;
    for (std::size_t i = last; i < token.size(); ++i)
        AppendQuoted(tail, token[i]);
    out += kTokenMark;
    out += std::to_string(size - 2 * kTokenKept) + " " + std::to_string(start);
    out += kTokenMark;
    out.append(tail, tail.size() - kTokenKept, kTokenKept);
    return out;
}

} // namespace

bool FindTokenMark(std::string_view message, TokenMark& mark)
{
    const std::size_t at = message.find(kTokenMark);
    const std::size_t end = at == std::string_view::npos ? at : message.find(kTokenMark, at + 1);
    if (end == std::string_view::npos)
        return false;
    const char* const last = message.data() + end;
    std::size_t leftOut = 0, start = 0;
    const auto [space, leftOutFault] = std::from_chars(message.data() + at + 1, last, leftOut);
    if (leftOutFault != std::errc() || space == last || *space != ' ')
        return false;
    const auto [after, startFault] = std::from_chars(space + 1, last, start);
    if (startFault != std::errc() || after != last)
        return false;
    mark = {at, end + 1 - at, leftOut, start};
    return true;
}

} // namespace host

// The library's, but for a long token, which is quoted by its ends: the lexer keeps every byte
// since the last string or number began, and quoting them all would make a fault after much white
// space cost eight times the file, several times over.
template <> std::string host::TextLexer::get_token_string() const
{
    // The token ends where the lexer stands, or a byte before when it stands past the end.
    const bool pastEnd = current == std::char_traits<char_type>::eof() && !next_unget;
    const std::size_t end = position.chars_read_total - (pastEnd ? 1 : 0);
    return host::QuotedToken(token_string, end - token_string.size());
}

namespace host
{

const JsonValue* JsonValue::find(std::string_view key) const
{
    for (const Member& member : items())
        if (member.key() == key)
            return &member.value();
    return nullptr;
}

// The SAX handler that builds the tree. The finished values of the open containers wait on a
// stack; when a container ends, its values move as one block to the tree's storage, so that every
// value is copied once and a container's children lie side by side.
class JsonTreeBuilder
{
public:
    using Json = nlohmann::ordered_json;

    // nul: the offset of the text's first NUL byte, where the parse ends (npos for none).
    JsonTreeBuilder(JsonChunks<JsonValue>& values, JsonChunks<char>& text, bool throwFaults, std::size_t nul)
        : _values(values), _text(text), _throwFaults(throwFaults), _nul(nul)
    {
    }

    bool null() { return Push(Make(JsonValue::Kind::NUL, 0)); }
    bool boolean(bool value)
    {
        JsonValue v = Make(JsonValue::Kind::BOOLEAN, 0);
        v._value.boolean = value;
        return Push(v);
    }
    bool number_integer(Json::number_integer_t value)
    {
        JsonValue v = Make(JsonValue::Kind::INTEGER, 0);
        v._value.integer = value;
        return Push(v);
    }
    bool number_unsigned(Json::number_unsigned_t value)
    {
        JsonValue v = Make(JsonValue::Kind::UNSIGNED, 0);
        v._value.natural = value;
        return Push(v);
    }
    bool number_float(Json::number_float_t value, const Json::string_t&)
    {
        JsonValue v = Make(JsonValue::Kind::FLOAT, 0);
        v._value.real = value;
        return Push(v);
    }
    bool string(Json::string_t& value) { return AddString(value); }
    bool key(Json::string_t& value) { return AddString(value); }
    bool binary(Json::binary_t&) { return true; } // JSON text holds none

    bool start_object(std::size_t) { return Open(); }
    bool end_object()
    {
        KeepFirstPlaceLastValue();
        return Close(JsonValue::Kind::OBJECT, 2);
    }
    bool start_array(std::size_t) { return Open(); }
    bool end_array() { return Close(JsonValue::Kind::ARRAY, 1); }

    // A fault the lexer met past the last byte before the NUL stands at the NUL.
    template <typename Exception>
    bool parse_error(std::size_t read, const std::string&, const Exception& fault)
    {
        _atNul = _nul != std::string::npos && read > _nul;
        if (_throwFaults && !_atNul)
            throw fault;
        return false;
    }
    bool FaultAtNul() const { return _atNul; }

    bool AddString(std::string_view value)
    {
        char* const at = _text.Take(value.size());
        std::copy(value.begin(), value.end(), at);
        JsonValue v = Make(JsonValue::Kind::STRING, value.size());
        v._value.text = at;
        return Push(v);
    }

    // The root, once the parse succeeded.
    const JsonValue& Root() const { return _pending.at(0); }

private:
    static JsonValue Make(JsonValue::Kind kind, std::size_t count)
    {
        JsonValue v{};
        v._sizeAndKind = std::uint64_t(count) << 8 | std::uint64_t(kind);
        return v;
    }

    bool Push(const JsonValue& v)
    {
        _pending.push_back(v);
        return true;
    }

    bool Open()
    {
        _open.push_back(_pending.size());
        return true;
    }

    // Ends the innermost open container: its values (stride per element) move to the tree.
    bool Close(JsonValue::Kind kind, std::size_t stride)
    {
        const std::size_t start = _open.back();
        const std::size_t values = _pending.size() - start;
        JsonValue* const block = _values.Take(values);
        std::copy(_pending.begin() + std::ptrdiff_t(start), _pending.end(), block);
        _pending.resize(start);
        _open.pop_back();
        JsonValue v = Make(kind, values / stride);
        v._value.children = block;
        return Push(v);
    }

    // A key met again takes the first one's place and gives it its value, as the library's ordered
    // tree does. Small objects compare every pair; large ones sort their keys, so that an object of
    // very many keys costs no quadratic time.
    void KeepFirstPlaceLastValue()
    {
        const std::size_t start = _open.back();
        const std::size_t members = (_pending.size() - start) / 2;
        if (members < 2)
            return;
        auto keyOf = [&](std::size_t m) { return _pending[start + 2 * m].text(); };
        auto isKept = [&](std::size_t m) { return _pending[start + 2 * m].is_string(); };
        auto drop = [&](std::size_t m) { _pending[start + 2 * m] = Make(JsonValue::Kind::NUL, 0); };
        // Member kept gets the value of member dropped, which goes.
        auto dropInto = [&](std::size_t kept, std::size_t dropped)
        {
            _pending[start + 2 * kept + 1] = _pending[start + 2 * dropped + 1];
            drop(dropped);
        };
        bool dropped = false;
        constexpr std::size_t kPairwise = 16;
        if (members <= kPairwise)
        {
            for (std::size_t m = 1; m < members; ++m)
                for (std::size_t k = 0; k < m; ++k)
                    if (isKept(k) && keyOf(k) == keyOf(m))
                    {
                        dropInto(k, m);
                        dropped = true;
                        break;
                    }
        }
        else
        {
            _order.resize(members);
            for (std::size_t m = 0; m < members; ++m)
                _order[m] = m;
            std::sort(_order.begin(), _order.end(),
                      [&](std::size_t a, std::size_t b)
                      {
                          const int c = keyOf(a).compare(keyOf(b));
                          return c < 0 || (c == 0 && a < b);
                      });
            for (std::size_t i = 0, next = 0; i < members; i = next)
            {
                for (next = i + 1; next < members && keyOf(_order[next]) == keyOf(_order[i]);)
                    ++next;
                if (next - i == 1)
                    continue;
                dropInto(_order[i], _order[next - 1]);
                for (std::size_t j = i + 1; j + 1 < next; ++j)
                    drop(_order[j]);
                dropped = true;
            }
        }
        if (!dropped)
            return;
        std::size_t to = start;
        for (std::size_t m = 0; m < members; ++m)
            if (isKept(m))
            {
                _pending[to++] = _pending[start + 2 * m];
                _pending[to++] = _pending[start + 2 * m + 1];
            }
        _pending.resize(to);
    }

    JsonChunks<JsonValue>& _values;
    JsonChunks<char>& _text;
    const bool _throwFaults;
    const std::size_t _nul;
    bool _atNul = false;
    std::vector<JsonValue> _pending;
    std::vector<std::size_t> _open; // where each open container's values start in _pending
    std::vector<std::size_t> _order;
};

namespace
{

// The fault of the NUL byte at offset nul of text, at the line and column the JSON library would
// give a fault there: lines counted by '\n', columns in bytes from 1.
JsonNulByte NulByteAt(const std::string& text, std::size_t nul)
{
    const std::size_t lineEnd = text.rfind('\n', nul);
    const std::size_t lineStart = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    const auto lines = std::count(text.begin(), text.begin() + std::ptrdiff_t(lineStart), '\n');
    return {std::size_t(lines) + 1, nul - lineStart + 1};
}

} // namespace

bool JsonTree::Build(const std::string& text, bool throwFaults)
{
    _values.Clear();
    _text.Clear();
    _root = JsonValue{};
    // The library ends its text at a NUL byte unasked; the parse ends there on purpose, so that
    // reaching it is known.
    const std::size_t nul = text.find('\0');
    const char* const end = text.data() + (nul == std::string::npos ? text.size() : nul);
    JsonTreeBuilder builder(_values, _text, throwFaults, nul);
    const bool parsed =
        JsonTreeBuilder::Json::sax_parse(TextIterator(text.data()), TextIterator(end), &builder);
    if (parsed && nul == std::string::npos)
    {
        _root = builder.Root();
        return true;
    }
    _values.Clear();
    _text.Clear();
    if (throwFaults && (parsed || builder.FaultAtNul()))
        throw NulByteAt(text, nul);
    return false;
}

void JsonTree::Parse(const std::string& text)
{
    Build(text, true);
}

bool JsonTree::TryParse(const std::string& text)
{
    return Build(text, false);
}

void JsonTree::SetString(std::string_view text)
{
    _values.Clear();
    _text.Clear();
    _root = JsonValue{};
    JsonTreeBuilder builder(_values, _text, true, std::string::npos);
    builder.AddString(text);
    _root = builder.Root();
}

} // namespace host
