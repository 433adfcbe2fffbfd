#include "JsonTree.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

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

    JsonTreeBuilder(JsonChunks<JsonValue>& values, JsonChunks<char>& text, bool throwFaults)
        : _values(values), _text(text), _throwFaults(throwFaults)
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

    template <typename Exception> bool parse_error(std::size_t, const std::string&, const Exception& fault)
    {
        if (_throwFaults)
            throw fault;
        return false;
    }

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
    std::vector<JsonValue> _pending;
    std::vector<std::size_t> _open; // where each open container's values start in _pending
    std::vector<std::size_t> _order;
};

bool JsonTree::Build(const std::string& text, bool throwFaults)
{
    _values.Clear();
    _text.Clear();
    _root = JsonValue{};
    JsonTreeBuilder builder(_values, _text, throwFaults);
    if (!JsonTreeBuilder::Json::sax_parse(text, &builder))
    {
        _values.Clear();
        _text.Clear();
        return false;
    }
    _root = builder.Root();
    return true;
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
    JsonTreeBuilder builder(_values, _text, true);
    builder.AddString(text);
    _root = builder.Root();
}

} // namespace host
