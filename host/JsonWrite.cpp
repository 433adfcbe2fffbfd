#include "JsonWrite.h"

namespace host
{

namespace
{

constexpr std::size_t kIndent = 2; // as dump(2)

bool Continues(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF)
{
    return byte >= low && byte <= high;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return Continues(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF)
    {
        // E0 would be an overlong form below A0, ED a surrogate from A0 on.
        const bool second = lead == 0xE0   ? Continues(at(1), 0xA0)
                            : lead == 0xED ? Continues(at(1), 0x80, 0x9F)
                                           : Continues(at(1));
        return second && Continues(at(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4)
    {
        // F0 would be an overlong form below 90, F4 past U+10FFFF from 90 on.
        const bool second = lead == 0xF0   ? Continues(at(1), 0x90)
                            : lead == 0xF4 ? Continues(at(1), 0x80, 0x8F)
                                           : Continues(at(1));
        return second && Continues(at(2)) && Continues(at(3)) ? 4 : 0;
    }
    return 0;
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t k = 0; k < text.size();)
    {
        const std::size_t length = Utf8SequenceLength(text.substr(k));
        if (length == 0)
            return false;
        k += length;
    }
    return true;
}

std::string AsUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size();)
    {
        const std::size_t length = Utf8SequenceLength(text.substr(k));
        if (length == 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(text.substr(k, length));
        k += length == 0 ? 1 : length;
    }
    return out;
}

JsonWriter::JsonWriter(std::string& out)
    : _out(out),
      _serializer(nlohmann::detail::output_adapter<char>(out), ' ', nlohmann::detail::error_handler_t::strict)
{
}

void JsonWriter::NextItem()
{
    if (_counts.empty())
        return;
    _out += _counts.back()++ == 0 ? "\n" : ",\n";
    _out.append(kIndent * _counts.size(), ' ');
}

JsonWriter& JsonWriter::KeyOf(const nlohmann::ordered_json& key)
{
    NextItem();
    _serializer.dump(key, true, false, kIndent);
    _out += ": ";
    _afterKey = true;
    return *this;
}

void JsonWriter::StartValue()
{
    if (!_afterKey)
        NextItem();
    _afterKey = false;
}

void JsonWriter::Scalar(const nlohmann::ordered_json& value)
{
    StartValue();
    _serializer.dump(value, true, false, kIndent);
}

void JsonWriter::Begin(char bracket)
{
    StartValue();
    _out += bracket;
    _counts.push_back(0);
}

void JsonWriter::End(char bracket)
{
    const bool empty = _counts.back() == 0;
    _counts.pop_back();
    if (!empty)
    {
        _out += '\n';
        _out.append(kIndent * _counts.size(), ' ');
    }
    _out += bracket;
}

void JsonWriter::Value(const Vector& v)
{
    BeginArray();
    Value(v.x);
    Value(v.y);
    Value(v.z);
    EndArray();
}

void JsonWriter::Value(const Matrix& m)
{
    BeginObject();
    Member("offset", m.off);
    Member("v1", m.v1);
    Member("v2", m.v2);
    Member("v3", m.v3);
    EndObject();
}

} // namespace host
