// Text and file-name values of the host API.
#pragma once

#include "sdk/types.h"

#include <string>

class String
{
public:
    String() = default;
    String(const char* text) : _text(text ? text : "") {}
    String(std::string text) : _text(std::move(text)) {}

    const std::string& GetStdString() const { return _text; }
    const char* GetCString() const { return _text.c_str(); }
    Int GetLength() const { return Int(_text.size()); }
    Bool IsEmpty() const { return _text.empty(); }

    String operator+(const String& o) const { return String(_text + o._text); }
    String& operator+=(const String& o)
    {
        _text += o._text;
        return *this;
    }
    Bool operator==(const String& o) const { return _text == o._text; }
    Bool operator!=(const String& o) const { return _text != o._text; }

    // Decimal text of an integer.
    SDK_API static String IntToString(Int64 value);
    // The host core's float-to-text conversion.
    //   before: digits before the point, -1 for as many as needed; wider values are padded with fill.
    //   after: >= 0 for exactly that many digits; < 0 for at most -after digits with trailing zeros
    //          removed, keeping at least one.
    //   exponent: true for scientific notation.
    // Non-finite values give "inf", "-inf" or "nan".
    SDK_API static String FloatToString(Float value, Int32 before = -1, Int32 after = -1,
                                        Bool exponent = false, Char fill = ' ');

private:
    std::string _text;
};

inline String operator+(const char* a, const String& b)
{
    return String(a) + b;
}

class Filename
{
public:
    Filename() = default;
    Filename(const char* path) : _path(path ? path : "") {}
    Filename(const String& path) : _path(path) {}

    String GetString() const { return _path; }
    Bool IsPopulated() const { return !_path.IsEmpty(); }
    // Joins one path component with a single separator.
    SDK_API Filename operator+(const String& component) const;
    Bool operator==(const Filename& o) const { return _path == o._path; }

private:
    String _path;
};
