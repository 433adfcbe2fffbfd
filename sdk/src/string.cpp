/*
 * Formats integers and floats into String values and joins path components into Filename values.
 */
#include "sdk/string.h"

#include <cmath>
#include <cstdio>
#include <string>

String String::IntToString(Int64 value)
{
    return String(std::to_string(value));
}

String String::FloatToString(Float value, Int32 before, Int32 after, Bool exponent, Char fill)
{
    if (std::isnan(value))
        return String("nan");
    if (std::isinf(value))
        return String(value > 0 ? "inf" : "-inf");

    // A negative after means the same precision followed by trimming; precision is capped at 300
    // digits to fit the 512-byte buffer.
    const Int32 maxAfter = after < 0 ? -after : after;
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), exponent ? "%.*e" : "%.*f", int(maxAfter > 300 ? 300 : maxAfter),
                  value);
    std::string text(buffer);

    if (after < 0 && !exponent)
    {
        // Trim trailing zeros but keep one digit after the point.
        const std::size_t point = text.find('.');
        if (point != std::string::npos)
        {
            std::size_t last = text.size() - 1;
            // E.g. 1.500 becomes 1.5 and 2.000 becomes 2.0.
            while (last > point + 1 && text[last] == '0')
                --last;
            text.resize(last + 1);
        }
    }

    if (before >= 0)
    {
        // Integer digits end at the point or, in exponent form, at the e.
        std::size_t point = text.find_first_of(".e");
        if (point == std::string::npos)
            point = text.size();
        const std::size_t sign = (text[0] == '-') ? 1 : 0;
        const std::size_t digits = point - sign;
        if (digits < std::size_t(before))
            text.insert(sign, std::size_t(before) - digits, fill);
    }
    return String(std::move(text));
}

Filename Filename::operator+(const String& component) const
{
    const std::string& base = _path.GetStdString();
    const std::string& part = component.GetStdString();
    if (base.empty())
        return Filename(component);
    if (part.empty())
        return *this;
    const Bool baseSlash = base.back() == '/';
    const Bool partSlash = part.front() == '/';
    // Joins with exactly one slash: a/ plus /b gives a/b, and a plus b gives a/b.
    if (baseSlash && partSlash)
        return Filename(String(base + part.substr(1)));
    if (baseSlash || partSlash)
        return Filename(String(base + part));
    return Filename(String(base + "/" + part));
}
