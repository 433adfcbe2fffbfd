/*
 * Turns the words that --set and scene files give for parameters into ParameterValue, and stored
 * numbers back into words and panel text. ReadParameterWord tries a word as a cycle member first,
 * then as a number with a "deg" or degree-sign or "%" suffix, then as an enumeration member, and
 * ends with a kind-specific message. Kind and unit texts come from tables indexed directly by the
 * ParameterKind and ParameterUnit enums, so their order must follow the enums. RangeNote,
 * NumberWord and ShownNumber share the degree factor and the Number formatting, so what one writes
 * the others read back.
 */
#include "ParameterWords.h"

#include "sdk/description.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host
{

namespace
{

// NumberWord and ShownNumber multiply stored radians by this factor. DegreesToRadians in the
// header goes the other way with its own pi / 180.
constexpr Float kDegreesPerRadian = 57.29577951308232;
// ShownNumber appends this unit sign, and ReadParameterWord accepts it after a number, compared
// byte for byte.
constexpr const char* kDegreeSign = "\xC2\xB0";

// The formats used here print a double in well under 64 characters, so the buffer is never cut.
std::string Number(Float value, const char* format = "%.10g")
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

// The shortest of a few precisions that reads back as value.
std::string ExactNumber(Float value)
{
    for (const char* format : {"%.15g", "%.16g"})
    {
        const std::string text = Number(value, format);
        if (std::strtod(text.c_str(), nullptr) == value)
            return text;
    }
    return Number(value, "%.17g");
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Splits word into a decimal number (or inf, infinity, nan) and what follows it, blanks between
// them skipped. False when word does not start with a number.
bool SplitNumber(const std::string& word, Float& number, std::string& rest)
{
    std::size_t i = 0;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        ++i;
    const std::size_t afterSign = i;
    const auto digits = [&]
    {
        const std::size_t start = i;
        while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])))
            ++i;
        return i - start;
    };
    std::size_t mantissa = digits();
    if (i < word.size() && word[i] == '.')
    {
        ++i;
        mantissa += digits();
    }
    if (mantissa > 0)
    {
        if (i < word.size() && (word[i] == 'e' || word[i] == 'E'))
        {
            const std::size_t mark = i++;
            if (i < word.size() && (word[i] == '+' || word[i] == '-'))
                ++i;
            if (digits() == 0)
                i = mark;
        }
    }
    else
    {
        i = afterSign;
        // Eight characters is the length of "infinity". It is tried before "inf" so that the
        // longer name wins; "infinite" matches only "inf" and leaves "inite".
        const std::string tail = Lower(word.substr(i, 8));
        std::size_t length = 0;
        for (const char* name : {"infinity", "inf", "nan"})
            if (tail.rfind(name, 0) == 0)
            {
                length = std::string(name).size();
                break;
            }
        if (length == 0)
            return false;
        i += length;
    }
    // strtod sees only the validated prefix. "0x10" gives 0 with rest "x10" instead of strtod
    // reading hexadecimal 16 from the whole word.
    number = std::strtod(word.substr(0, i).c_str(), nullptr);
    // Only spaces are skipped before the unit, so "30 deg" gives "deg" while a tab stays in rest.
    const std::size_t after = word.find_first_not_of(' ', i);
    rest = after == std::string::npos ? std::string() : word.substr(after);
    return true;
}

// The kinds' names, in the order of ParameterKind.
const char* const kKindNames[] = {"",     "cycle",       "integer",    "number", "check box",
                                  "link", "object list", "field list", "text",   "button"};

// How the messages and listings speak of a number of each unit, in the order of ParameterUnit:
// its name, a number of it, what a word for it should be, what --set takes.
const UnitWords kUnitWords[] = {
    {"", "a number", "a number", "a number"},
    {"degrees", "an angle", "an angle (radians, or degrees as 30deg)", "radians, or degrees as 30deg"},
    {"percent", "a percentage", "a fraction (1 is 100%) or a percentage (50%)",
     "a fraction, or percent as 50%"},
    {"distance", "a distance", "a distance (a number)", "scene units"},
};

// What a parameter of form is, after "is": "a distance", "an integer", "a check box", ...
std::string WhatItIs(const ParameterForm& form)
{
    switch (form.kind)
    {
    case ParameterKind::NUMBER:
        return WordsOf(form.unit).noun;
    case ParameterKind::INTEGER:
        return "an integer";
    case ParameterKind::OBJECT_LIST:
        return "an object list";
    case ParameterKind::NONE:
        return "no value";
    default:
        return std::string("a ") + KindName(form.kind);
    }
}

// What a parameter of form expects, after "expected".
std::string Expected(const ParameterForm& form)
{
    return form.kind == ParameterKind::NUMBER ? WordsOf(form.unit).expected : WhatItIs(form);
}

// The members of cycle symbol closest to word: by name, and the member whose label word is.
std::vector<std::string> ClosestMembers(const ParameterVocabulary& vocabulary, const std::string& symbol,
                                        const std::string& word)
{
    const std::vector<std::string>& members = vocabulary.cycles.members.at(symbol);
    ParameterForm form;
    if (vocabulary.FormOf(symbol, form))
        for (const auto& [value, label] : form.members)
            if (Lower(DisplayLabel(label)) == Lower(DisplayLabel(word)))
                if (const std::string* name = vocabulary.MemberOf(symbol, value))
                    return {*name};
    // Members share their enumeration's prefix ("MODE_"), which a word may lack.
    std::string prefix = members.front();
    // Shortens the prefix until every member starts with it.
    for (const std::string& name : members)
        while (name.rfind(prefix, 0) != 0)
            prefix.pop_back();
    // Cuts back to the last '_', so members MODE_LINE and MODE_LOOP give "MODE_" rather than
    // "MODE_L". Without any '_', npos + 1 wraps to 0 and the prefix is empty.
    prefix = prefix.substr(0, prefix.find_last_of('_') + 1);
    return ClosestNames(word, members, prefix);
}

} // namespace

const char* KindName(ParameterKind kind)
{
    return kKindNames[static_cast<std::size_t>(kind)];
}

const UnitWords& WordsOf(ParameterUnit unit)
{
    return kUnitWords[static_cast<std::size_t>(unit)];
}

// The meter code maps to DISTANCE, which ShownNumber labels in cm without scaling. Any other code
// is a plain number.
ParameterUnit UnitOfCode(Int32 code)
{
    switch (code)
    {
    case DESC_UNIT_DEGREE:
        return ParameterUnit::DEGREES;
    case DESC_UNIT_PERCENT:
        return ParameterUnit::PERCENT;
    case DESC_UNIT_METER:
        return ParameterUnit::DISTANCE;
    default:
        return ParameterUnit::NONE;
    }
}

std::string DisplayLabel(const std::string& label)
{
    // Only trailing spaces and tabs are cut; an all-blank label gives "".
    const std::size_t end = label.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : label.substr(0, end + 1);
}

bool ReadParameterWord(const ParameterVocabulary& vocabulary, const std::string& symbol,
                       const std::string& word, ParameterValue& value, std::string& why)
{
    const CycleTable& cycles = vocabulary.cycles;
    const auto member = vocabulary.symbols.values.find(word);
    // A word that is itself a parameter symbol is never taken as a member, even when the
    // enumeration table holds it.
    const bool isMember = member != vocabulary.symbols.values.end() && !vocabulary.IsParameterSymbol(word);
    if (cycles.IsCycle(symbol))
    {
        if (cycles.Accepts(symbol, word))
        {
            value.kind = ParameterValue::Kind::MEMBER;
            value.text = word;
            value.integer = member->second;
            return true;
        }
        why = isMember
                  ? "\"" + word + "\" is no member of " + symbol + " (" + vocabulary.MemberList(symbol) + ")"
                  : "unknown enumeration member \"" + word + "\": " + symbol + " takes " +
                        vocabulary.MemberList(symbol);
        why += DidYouMean(ClosestMembers(vocabulary, symbol, word));
        return false;
    }

    ParameterForm form;
    const bool known = vocabulary.FormOf(symbol, form);
    Float number = 0.0;
    std::string unit;
    if (SplitNumber(word, number, unit))
    {
        const std::string lowerUnit = Lower(unit);
        // "deg" matches in any case, while "%" and the degree sign must match exactly.
        const bool degrees = lowerUnit == "deg" || unit == kDegreeSign;
        const bool percent = unit == "%";
        // A non-finite number with another suffix, such as "inf" with rest "inite", falls through
        // to the member and kind tests below.
        if (!std::isfinite(number) && (unit.empty() || degrees || percent))
        {
            why = word + " is out of range: a value must be a finite number";
            return false;
        }
        if (degrees || percent)
        {
            if (!TakesUnit(vocabulary, symbol, degrees ? ParameterUnit::DEGREES : ParameterUnit::PERCENT,
                           "\"" + word + "\"", why))
                return false;
            value.kind = ParameterValue::Kind::REAL;
            // "30deg" stores 30 * pi / 180, about 0.5236, and "50%" stores 0.5.
            value.real = degrees ? DegreesToRadians(number) : number / 100.0;
            return true;
        }
        // A bare number reaching here came as text, such as the scene string "30", and is refused
        // so that numbers stay JSON numbers.
        if (unit.empty())
        {
            why = "expected " + (known ? Expected(form) : std::string("a number")) + ", not the text \"" +
                  word + "\"";
            return false;
        }
    }
    if (isMember)
    {
        // A member name is taken for a non-cycle parameter only when the vocabulary knows no
        // cycles at all.
        if (!cycles.members.empty())
        {
            why = symbol + " is no cycle and takes no member name";
            return false;
        }
        value.kind = ParameterValue::Kind::MEMBER;
        value.text = word;
        value.integer = member->second;
        return true;
    }
    if (!known)
    {
        why = "unknown enumeration member \"" + word + "\"";
        return false;
    }
    switch (form.kind)
    {
    case ParameterKind::CHECK_BOX:
        why = "a check box takes true or false, not \"" + word + "\"";
        break;
    case ParameterKind::LINK:
        why = "a link takes {\"link\": \"NAME\"}, not \"" + word + "\"";
        break;
    case ParameterKind::OBJECT_LIST:
        why = "the Objects list is set with \"objects\" of a scene file, not \"" + word + "\"";
        break;
    case ParameterKind::FIELD_LIST:
        why = "the field list is set with \"fields\" of a scene file, not \"" + word + "\"";
        break;
    case ParameterKind::BUTTON:
    case ParameterKind::NONE:
        why = symbol + " is " + WhatItIs(form) + " and holds no value";
        break;
    default:
        why = "expected " + Expected(form) + ", not \"" + word + "\"";
        break;
    }
    return false;
}

std::string SymbolSuggestion(const ParameterVocabulary& vocabulary, const std::string& symbol)
{
    std::vector<std::string> candidates;
    for (const auto& [id, name] : vocabulary.symbols.idNames)
    {
        // Groups, separators and buttons hold no value; ids no entry shows are container values.
        ParameterForm form;
        // Without formOf every id is a candidate. Otherwise only ids whose form is unknown, or
        // whose kind is neither NONE nor BUTTON, are kept.
        if (!vocabulary.formOf || !vocabulary.formOf(id, form) ||
            (form.kind != ParameterKind::NONE && form.kind != ParameterKind::BUTTON))
            candidates.push_back(name);
    }
    // The shared symbol prefix goes to ClosestNames, so an unknown symbol written without it is
    // still compared fairly.
    return DidYouMean(ClosestNames(symbol, candidates, "WIRELOOM_"));
}

bool TakesUnit(const ParameterVocabulary& vocabulary, const std::string& symbol, ParameterUnit unit,
               const std::string& given, std::string& why)
{
    ParameterForm form;
    // A symbol the vocabulary cannot describe passes, and so does a number of the same unit.
    // "30deg" for a percentage parameter fails with "\"30deg\" is an angle, but X is a
    // percentage".
    if (!vocabulary.FormOf(symbol, form) || (form.kind == ParameterKind::NUMBER && form.unit == unit))
        return true;
    why = given + " is " + (unit == ParameterUnit::DEGREES ? "an angle" : "a percentage") + ", but " +
          symbol + " is " + WhatItIs(form);
    return false;
}

std::string RangeNote(const std::vector<ParameterForm>& panel, const ParameterSetting& setting,
                      const std::string& place)
{
    if (setting.written.empty())
        return {};
    // Only the first form with the setting's id is used.
    const auto shown = std::find_if(panel.begin(), panel.end(),
                                    [&](const ParameterForm& form) { return form.id == setting.id; });
    if (shown == panel.end())
        return {};
    const ParameterForm& form = *shown;
    if (form.kind != ParameterKind::NUMBER && form.kind != ParameterKind::INTEGER)
        return {};
    const Float stored =
        setting.value.kind == ParameterValue::Kind::REAL ? setting.value.real : Float(setting.value.integer);
    // A NaN fails every comparison, so it gets no note.
    if (!((form.hasMin && stored < form.min) || (form.hasMax && stored > form.max)))
        return {};
    const std::string range = form.hasMin && form.hasMax ? ShownNumber(form.min, form.unit) + " to " +
                                                               ShownNumber(form.max, form.unit)
                              : form.hasMin ? ShownNumber(form.min, form.unit) + " or more"
                                            : "at most " + ShownNumber(form.max, form.unit);
    // The unit's word as the setting's source takes it: bare for --set, a JSON string for a file.
    const std::size_t first = setting.written.find_first_not_of(" \t\n\r");
    // The written text is trimmed of blanks, so the suggested "30deg" shows the number as it was
    // typed.
    const std::string number =
        setting.written.substr(first, setting.written.find_last_not_of(" \t\n\r") + 1 - first);
    const auto word = [&](const char* unit)
    { return setting.fromCommandLine ? number + unit : "\"" + number + unit + "\""; };
    std::string note = setting.fromCommandLine ? "--set " + setting.symbol + "=" + setting.written
                                               : place + ": " + setting.written;
    // Only a bare number gets the unit advice; a value already given with a unit, or of a plain
    // unit, is reported as set as given. A bare 30 for a degrees parameter shows as 1718.87° with
    // "%.6g".
    switch (setting.bare ? form.unit : ParameterUnit::NONE)
    {
    case ParameterUnit::DEGREES:
        note += " is " + ShownNumber(stored, form.unit, "%.6g") +
                " (angles are given in radians), outside the panel's " + range + "; write " + word("deg") +
                " for degrees";
        break;
    case ParameterUnit::PERCENT:
        note += " is " + ShownNumber(stored, form.unit, "%.6g") + " (1 is 100%), outside the panel's " +
                range + "; write " + word("%") + " for a percentage";
        break;
    default:
        note += " lies outside the panel's " + range + "; it is set as given";
        break;
    }
    return note;
}

// These are the forms ReadParameterWord reads. %.10g rounds away the conversion error, so
// 0.5235987756 radians prints "30deg" rather than "29.99999999deg". Plain numbers use ExactNumber,
// which reads back unchanged.
std::string NumberWord(Float stored, ParameterUnit unit)
{
    switch (unit)
    {
    case ParameterUnit::DEGREES:
        return Number(stored * kDegreesPerRadian) + "deg";
    case ParameterUnit::PERCENT:
        return Number(stored * 100.0) + "%";
    default:
        return ExactNumber(stored);
    }
}

// DISTANCE is only labelled " cm", not scaled. NONE leaves the switch and is printed plain.
std::string ShownNumber(Float stored, ParameterUnit unit, const char* format)
{
    switch (unit)
    {
    case ParameterUnit::DEGREES:
        return Number(stored * kDegreesPerRadian, format) + kDegreeSign;
    case ParameterUnit::PERCENT:
        return Number(stored * 100.0, format) + "%";
    case ParameterUnit::DISTANCE:
        return Number(stored, format) + " cm";
    case ParameterUnit::NONE:
        break;
    }
    return Number(stored, format);
}

} // namespace host
