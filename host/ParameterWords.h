// Parameter values as words: what --set and scene files take besides JSON values (member names,
// angles in degrees, percentages), the message for a word a parameter cannot take, and stored
// values written back in the same form.
#pragma once

#include "Cycles.h"
#include "SceneModel.h"

#include <string>

namespace host
{

// "cycle", "integer", "number", "check box", "link", "object list", "field list", "text",
// "button"; "" for NONE.
const char* KindName(ParameterKind kind);

// How messages and listings speak of numbers of one unit.
struct UnitWords
{
    const char* name;     // "degrees", "percent", "distance"; "" for none
    const char* noun;     // "an angle", "a percentage", "a distance", "a number"
    const char* expected; // what a word for it should be, with the unit's forms
    const char* takes;    // what --set takes, shortly
};
const UnitWords& WordsOf(ParameterUnit unit);

// The stored value (radians) of an angle given in degrees, the same for every way a scene or
// --set gives degrees.
inline Float DegreesToRadians(Float degrees)
{
    return degrees * (3.14159265358979323846 / 180.0);
}

// The unit of a description's DESC_UNIT code (NONE for a plain number).
ParameterUnit UnitOfCode(Int32 code);

// label without the blanks the plug-in pads it with ("Point Cap     " gives "Point Cap").
std::string DisplayLabel(const std::string& label);

// Reads word (a --set value that is no JSON, or a string of a scene file) as a value of the
// parameter symbol: a member of its cycle (of any enumeration when the vocabulary knows no
// cycles), an angle in degrees ("30deg", stored in radians) or a percentage ("50%", stored as a
// fraction). False with why set otherwise, saying what the parameter takes: a cycle's members
// and those closest to word, true or false for a check box, a finite number.
bool ReadParameterWord(const ParameterVocabulary& vocabulary, const std::string& symbol,
                       const std::string& word, ParameterValue& value, std::string& why);

// "; did you mean A or B?" naming the parameters closest to an unknown symbol (those that hold
// a value), or "".
std::string SymbolSuggestion(const ParameterVocabulary& vocabulary, const std::string& symbol);

// Whether the parameter symbol takes a number given as given ("30deg", or "{"degrees": 30}") in
// unit DEGREES or PERCENT: true when it is such a number, or when the vocabulary does not know it.
// False with why set.
bool TakesUnit(const ParameterVocabulary& vocabulary, const std::string& symbol, ParameterUnit unit,
               const std::string& given, std::string& why);

// For a number setting (one with a written form, ParameterSetting::written) outside the range
// the panel offers: the warning, naming the setting as "--set SYMBOL=VALUE" when it came from the
// command line, else as "PLACE: VALUE" (place: the scene file and the JSON path of the
// parameter). A bare number of an angle or a percentage is said in the panel's unit, with the
// word to write for it ("WIRELOOM_ANGLE_THRESHOLD=30 is 1718.87 degrees (angles are given in
// radians) ...; write 30deg for degrees", "\"30deg\"" for a file); any other is "set as given".
// The range is the one panel gives the parameter (the forms a generator's panel shows once every
// value is set, PanelForms; the first of the parameter's id counts). Empty when the value lies in
// that range, and when panel does not show the parameter or shows no number for it.
std::string RangeNote(const std::vector<ParameterForm>& panel, const ParameterSetting& setting,
                      const std::string& place);

// A stored number as --set takes it for unit: "30deg", "50%", "2.5" (shortest text that reads
// back the same for a plain number).
std::string NumberWord(Float stored, ParameterUnit unit);

// A stored number as the panel shows it for unit: "30°", "50%", "2.5 cm", "2.5" (digits by the
// printf format).
std::string ShownNumber(Float stored, ParameterUnit unit, const char* format = "%.10g");

} // namespace host
