// The parameters as a user finds them: the params listing and the describe listing by symbol,
// --set values and their messages, angles and percentages, and docs/parameters.md against the
// plug-in's own description.
#include "Commands.h"
#include "DescriptionListing.h"
#include "GeneratorParameters.h"
#include "ParameterWords.h"
#include "host_test_support.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

using testsupport::Invoke;
using testsupport::Outcome;
using testsupport::ReadFile;
using testsupport::TempFolder;

namespace
{

// One row of the table of docs/parameters.md, backticks removed.
struct DocumentedRow
{
    std::string label, symbol, kind, unit, value, says;
};

std::string Unquoted(std::string cell)
{
    cell.erase(std::remove(cell.begin(), cell.end(), '`'), cell.end());
    const std::size_t start = cell.find_first_not_of(' ');
    const std::size_t end = cell.find_last_not_of(' ');
    return start == std::string::npos ? std::string() : cell.substr(start, end - start + 1);
}

std::vector<DocumentedRow> DocumentedRows(const std::string& text)
{
    std::vector<DocumentedRow> rows;
    std::istringstream lines(text);
    bool inTable = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("| Label | Symbol |", 0) == 0)
        {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        if (line.rfind("| ", 0) != 0)
            break;
        // Between the bars of "| a | b |"; no cell holds a bar.
        std::vector<std::string> cells;
        for (std::size_t at = 1, bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
            cells.push_back(Unquoted(line.substr(at, bar - at)));
        EXPECT_EQ(cells.size(), 6u) << line;
        if (cells.size() == 6)
            rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]});
    }
    return rows;
}

// The documented form of a row the plug-in gives: a cycle's kind lists its members.
DocumentedRow Documented(const host::ParameterRow& row)
{
    return {row.label, row.symbol, row.kind == "cycle" ? row.kind + ": " + row.takes : row.kind,
            row.unit,  row.value,  ""};
}

// The rows the table names with "k" stand for rows 1 to 10 of a selection list.
std::vector<DocumentedRow> Expanded(const std::vector<DocumentedRow>& rows)
{
    std::vector<DocumentedRow> out;
    for (const DocumentedRow& row : rows)
    {
        if (row.symbol.size() < 2 || row.symbol.compare(row.symbol.size() - 2, 2, "_k") != 0)
        {
            out.push_back(row);
            continue;
        }
        for (int k = 1; k <= 10; ++k)
        {
            DocumentedRow one = row;
            one.symbol = row.symbol.substr(0, row.symbol.size() - 1) + std::to_string(k);
            if (one.label.size() > 2 && one.label.compare(one.label.size() - 2, 2, " k") == 0)
                one.label = one.label.substr(0, one.label.size() - 1) + std::to_string(k);
            out.push_back(one);
        }
    }
    return out;
}

// The line of out that starts with start (after blanks), or "".
std::string LineStarting(const std::string& out, const std::string& start)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        const std::size_t first = line.find_first_not_of(" *");
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
            return line;
    }
    return {};
}

// The columns of a params line: marker, symbol, kind, unit, value, label, takes (split where the
// header's columns start).
std::vector<std::string> Columns(const std::string& header, const std::string& line)
{
    std::vector<std::size_t> starts = {0};
    for (const char* name : {"SYMBOL", "KIND", "UNIT", "VALUE", "LABEL", "TAKES"})
        starts.push_back(header.find(name));
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < starts.size(); ++c)
    {
        const std::string cell =
            starts[c] < line.size() ? line.substr(starts[c], c + 1 < starts.size() ? starts[c + 1] - starts[c]
                                                                                   : std::string::npos)
                                    : std::string();
        cells.push_back(Unquoted(cell));
    }
    return cells;
}

class HostParametersTest : public testsupport::HostSceneTest
{
protected:
    // The vocabulary with the forms of the generator this process registers.
    host::ParameterVocabulary Described()
    {
        host::ParameterVocabulary vocabulary = testsupport::Vocabulary();
        vocabulary.formOf = host::FormsOfType(host::kGeneratorPluginId);
        return vocabulary;
    }

    // The rows of every parameter a new generator's description shows in some state, as params
    // lists them: in a document, after the generator's first build (which writes the count texts).
    std::vector<host::ParameterRow> NewGeneratorRows()
    {
        std::string error;
        EXPECT_TRUE(Load(R"({"objects": [{"type": "wireloom"}]})", error)) << error;
        BaseObject* op = document.Object(0);
        document.Document()->ExecutePasses();
        std::vector<host::ParameterRow> rows;
        for (const host::ParameterForm& form : host::DescribedForms(op))
            if (form.kind != host::ParameterKind::NONE)
                rows.push_back(host::RowOf(form, *op->GetDataInstance(), testsupport::Vocabulary()));
        return rows;
    }
};

} // namespace

TEST_F(HostParametersTest, TheDocumentedTableIsThePluginsOwn)
{
    const std::vector<DocumentedRow> documented =
        Expanded(DocumentedRows(ReadFile(std::string(WIRELOOM_SOURCE_DIR) + "/docs/parameters.md")));
    std::map<std::string, DocumentedRow> bySymbol;
    for (const DocumentedRow& row : documented)
    {
        EXPECT_TRUE(bySymbol.emplace(row.symbol, row).second) << row.symbol << " is listed twice";
        EXPECT_FALSE(row.says.empty()) << row.symbol << " says nothing";
    }
    const std::vector<host::ParameterRow> rows = NewGeneratorRows();
    EXPECT_GT(rows.size(), 100u);
    for (const host::ParameterRow& row : rows)
    {
        const auto found = bySymbol.find(row.symbol);
        if (found == bySymbol.end())
        {
            ADD_FAILURE() << row.symbol << " is missing from docs/parameters.md";
            continue;
        }
        const DocumentedRow want = Documented(row);
        const DocumentedRow& have = found->second;
        EXPECT_EQ(have.label, want.label) << row.symbol;
        EXPECT_EQ(have.kind, want.kind) << row.symbol;
        EXPECT_EQ(have.unit, want.unit) << row.symbol;
        EXPECT_EQ(have.value, want.value) << row.symbol;
        bySymbol.erase(found);
    }
    for (const auto& [symbol, row] : bySymbol)
        ADD_FAILURE() << symbol << " is documented but no state of the description shows it";
}

TEST_F(HostParametersTest, FormsComeFromEveryStateOfTheDescription)
{
    BaseObject* op = BaseObject::Alloc(host::kGeneratorPluginId);
    ASSERT_NE(op, nullptr);
    const std::vector<host::ParameterForm> forms = host::DescribedForms(op);
    const auto form = [&](const char* symbol)
    {
        const Int32 id = Id(symbol);
        for (const host::ParameterForm& f : forms)
            if (f.id == id)
                return f;
        ADD_FAILURE() << symbol << " has no form";
        return host::ParameterForm();
    };
    // Shown in Polygon mode only, with its unit and the padded label as the plug-in gives it.
    const host::ParameterForm grow = form("WIRELOOM_GROW_PERCENT");
    EXPECT_EQ(grow.kind, host::ParameterKind::NUMBER);
    EXPECT_EQ(grow.unit, host::ParameterUnit::PERCENT);
    EXPECT_EQ(grow.labels, std::vector<std::string>{"Grow          "});
    // Two labels: "Camera" with camera facing, "Lock View" in Outline mode.
    const host::ParameterForm camera = form("WIRELOOM_CAMERA_LINK");
    EXPECT_EQ(camera.kind, host::ParameterKind::LINK);
    EXPECT_EQ(camera.labels.size(), 2u);
    // Cycle members in display order, limits in stored units.
    const host::ParameterForm restrict = form("WIRELOOM_RESTRICT");
    ASSERT_EQ(restrict.members.size(), 3u);
    EXPECT_EQ(restrict.members[0], (std::pair<Int32, std::string>{4, "None"}));
    const host::ParameterForm threshold = form("WIRELOOM_ANGLE_THRESHOLD");
    EXPECT_EQ(threshold.unit, host::ParameterUnit::DEGREES);
    EXPECT_TRUE(threshold.hasMin && threshold.hasMax);
    EXPECT_DOUBLE_EQ(threshold.max, std::acos(-1.0));
    EXPECT_EQ(form("WIRELOOM_GROUP_MAIN").kind, host::ParameterKind::NONE);
    EXPECT_EQ(form("WIRELOOM_RANDOMIZE_SEED").kind, host::ParameterKind::BUTTON);
    // Panel order: an id first seen in a later state follows the entry before it there, so the
    // selection rows come in row order.
    std::vector<Int32> rows;
    for (const host::ParameterForm& f : forms)
        if (f.id >= Id("WIRELOOM_POLYGON_SELECTION_1") && f.id <= Id("WIRELOOM_POLYGON_SELECTION_10"))
            rows.push_back(f.id);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    BaseObject::Free(op);
}

TEST_F(HostParametersTest, SetValuesAndWhatTheyAreRefusedFor)
{
    const host::ParameterVocabulary vocabulary = Described();
    const Float radiansPerDegree = std::acos(-1.0) / 180.0;
    struct Good
    {
        const char* argument;
        host::ParameterValue::Kind kind;
        Float stored;
    };
    const Good good[] = {
        // A plain number is the stored value; degrees and percent are converted.
        {"WIRELOOM_ANGLE_THRESHOLD=30", host::ParameterValue::Kind::INTEGER, 30.0},
        {"WIRELOOM_ANGLE_THRESHOLD=30deg", host::ParameterValue::Kind::REAL, 30.0 * radiansPerDegree},
        {"WIRELOOM_ANGLE_THRESHOLD=12.5 DEG", host::ParameterValue::Kind::REAL, 12.5 * radiansPerDegree},
        {"WIRELOOM_ANGLE_MAX=-45\xC2\xB0", host::ParameterValue::Kind::REAL, -45.0 * radiansPerDegree},
        {"WIRELOOM_ANGLE_MAX={\"degrees\": 90}", host::ParameterValue::Kind::REAL, 90.0 * radiansPerDegree},
        {"WIRELOOM_LENGTH_PIVOT=25%", host::ParameterValue::Kind::REAL, 0.25},
        {"WIRELOOM_LENGTH_PIVOT=0.25", host::ParameterValue::Kind::REAL, 0.25},
        {"WIRELOOM_MODE=MODE_OUTLINE", host::ParameterValue::Kind::MEMBER, 2.0},
        {"WIRELOOM_REVERSE=true", host::ParameterValue::Kind::BOOL, 1.0},
    };
    for (const Good& c : good)
    {
        host::ParameterSetting setting;
        std::string error;
        ASSERT_TRUE(host::ParseOverride(c.argument, vocabulary, setting, error))
            << c.argument << ": " << error;
        EXPECT_EQ(setting.value.kind, c.kind) << c.argument;
        const Float stored = setting.value.kind == host::ParameterValue::Kind::REAL
                                 ? setting.value.real
                                 : Float(setting.value.integer);
        EXPECT_DOUBLE_EQ(stored, c.stored) << c.argument;
    }

    struct Bad
    {
        const char* argument;
        const char* expected;
    };
    const Bad bad[] = {
        // A word that is no member lists the members and the closest.
        {"WIRELOOM_MODE=MODE_EGDE",
         "--set: WIRELOOM_MODE: unknown enumeration member \"MODE_EGDE\": WIRELOOM_MODE "
         "takes MODE_POLYGON, MODE_EDGE, MODE_OUTLINE; did you mean MODE_EDGE?"},
        {"WIRELOOM_MODE=outline",
         "--set: WIRELOOM_MODE: unknown enumeration member \"outline\": WIRELOOM_MODE "
         "takes MODE_POLYGON, MODE_EDGE, MODE_OUTLINE; did you mean MODE_OUTLINE?"},
        // A member's label names the member.
        {"WIRELOOM_SEGMENTS=Explode All",
         "--set: WIRELOOM_SEGMENTS: unknown enumeration member \"Explode All\": "
         "WIRELOOM_SEGMENTS takes SEGMENTS_AS_INPUT, SEGMENTS_SINGLE, "
         "SEGMENTS_EXPLODE_ALL, SEGMENTS_AS_TAGS; did you mean SEGMENTS_EXPLODE_ALL?"},
        {"WIRELOOM_MODE=SPLINE_LINEAR",
         "--set: WIRELOOM_MODE: \"SPLINE_LINEAR\" is no member of WIRELOOM_MODE (MODE_POLYGON, MODE_EDGE, "
         "MODE_OUTLINE)"},
        // An unknown symbol names the closest ones.
        {"WIRELOOM_MDOE=1", "--set: WIRELOOM_MDOE: unknown parameter symbol \"WIRELOOM_MDOE\"; did you mean "
                            "WIRELOOM_MODE?"},
        {"point_cap=1",
         "--set: point_cap: unknown parameter symbol \"point_cap\"; did you mean WIRELOOM_POINT_CAP?"},
        {"WIRELOOM_THRESHOLD=1",
         "--set: WIRELOOM_THRESHOLD: unknown parameter symbol \"WIRELOOM_THRESHOLD\"; did you mean "
         "WIRELOOM_ANGLE_THRESHOLD, WIRELOOM_FIELD_THRESHOLD or WIRELOOM_THRESHOLD_INVERT?"},
        {"WIRELOOM_ZZZZZZZZ=1", "--set: WIRELOOM_ZZZZZZZZ: unknown parameter symbol \"WIRELOOM_ZZZZZZZZ\""},
        // Numbers out of range.
        {"WIRELOOM_OFFSET=1e999",
         "--set: WIRELOOM_OFFSET: 1e999 is out of range: a value must be a finite number"},
        {"WIRELOOM_POINT_CAP=-1e999",
         "--set: WIRELOOM_POINT_CAP: -1e999 is out of range: a value must be a finite "
         "number"},
        {"WIRELOOM_ANGLE_MAX=1e999deg",
         "--set: WIRELOOM_ANGLE_MAX: 1e999deg is out of range: a value must be a "
         "finite number"},
        {"WIRELOOM_OFFSET=nan",
         "--set: WIRELOOM_OFFSET: nan is out of range: a value must be a finite number"},
        // What each kind takes.
        {"WIRELOOM_REVERSE=yes", "--set: WIRELOOM_REVERSE: a check box takes true or false, not \"yes\""},
        {"WIRELOOM_OFFSET=30deg",
         "--set: WIRELOOM_OFFSET: \"30deg\" is an angle, but WIRELOOM_OFFSET is a distance"},
        {"WIRELOOM_POINT_CAP=5%",
         "--set: WIRELOOM_POINT_CAP: \"5%\" is a percentage, but WIRELOOM_POINT_CAP is an "
         "integer"},
        {"WIRELOOM_ANGLE_MAX=50%",
         "--set: WIRELOOM_ANGLE_MAX: \"50%\" is a percentage, but WIRELOOM_ANGLE_MAX is "
         "an angle"},
        {"WIRELOOM_OFFSET={\"degrees\": 3}",
         "--set: WIRELOOM_OFFSET: {\"degrees\": ...} is an angle, but WIRELOOM_OFFSET is a distance"},
        {"WIRELOOM_ANGLE_MAX=wide",
         "--set: WIRELOOM_ANGLE_MAX: expected an angle (radians, or degrees as 30deg), "
         "not \"wide\""},
        {"WIRELOOM_LENGTH_PIVOT=half", "--set: WIRELOOM_LENGTH_PIVOT: expected a fraction (1 is 100%) or a "
                                       "percentage (50%), not \"half\""},
        {"WIRELOOM_SEED=lucky", "--set: WIRELOOM_SEED: expected an integer, not \"lucky\""},
        {"WIRELOOM_CAMERA_LINK=Camera", "--set: WIRELOOM_CAMERA_LINK: a link takes {\"link\": \"NAME\"}, not "
                                        "\"Camera\""},
        {"WIRELOOM_FIELDS=Field",
         "--set: WIRELOOM_FIELDS: the field list is set with \"fields\" of a scene file, "
         "not \"Field\""},
        {"WIRELOOM_HELP=on", "--set: WIRELOOM_HELP: WIRELOOM_HELP is a button and holds no value"},
        {"WIRELOOM_OFFSET=MODE_EDGE",
         "--set: WIRELOOM_OFFSET: WIRELOOM_OFFSET is no cycle and takes no member "
         "name"},
    };
    for (const Bad& c : bad)
    {
        host::ParameterSetting setting;
        std::string error;
        EXPECT_FALSE(host::ParseOverride(c.argument, vocabulary, setting, error)) << c.argument;
        EXPECT_EQ(error, c.expected);
    }
}

// Every whole degree written as a word stores the very value the JSON form stores: two
// conversions would differ in the last bit for some of them (3, 6, 12, ...).
TEST_F(HostParametersTest, DegreeWordsStoreWhatTheJsonFormStores)
{
    const host::ParameterVocabulary vocabulary = Described();
    for (int degrees = 0; degrees <= 360; ++degrees)
    {
        host::ParameterSetting word, json;
        std::string error;
        const std::string number = std::to_string(degrees);
        ASSERT_TRUE(host::ParseOverride("WIRELOOM_ANGLE_MAX=" + number + "deg", vocabulary, word, error))
            << error;
        ASSERT_TRUE(
            host::ParseOverride("WIRELOOM_ANGLE_MAX={\"degrees\": " + number + "}", vocabulary, json, error))
            << error;
        EXPECT_EQ(word.value.real, json.value.real) << degrees;
    }
}

TEST_F(HostParametersTest, WordsWorkInSceneFilesToo)
{
    const host::ParameterVocabulary vocabulary = Described();
    host::SceneSpec parsed;
    std::string error;
    ASSERT_TRUE(host::ParseScene(R"({"objects": [{"type": "wireloom", "parameters": {
        "WIRELOOM_ANGLE_MAX": "45deg", "WIRELOOM_LENGTH_PIVOT": "10%"}}]})",
                                 "scene.json", vocabulary, parsed, error))
        << error;
    const std::vector<host::ParameterSetting>& settings = parsed.objects[0].generator.parameters;
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_DOUBLE_EQ(settings[0].value.real, std::acos(-1.0) / 4.0);
    EXPECT_DOUBLE_EQ(settings[1].value.real, 0.1);

    struct Case
    {
        const char* parameters;
        const char* expected;
    };
    const Case cases[] = {
        {R"("WIRELOOM_REVERSE": "yes")",
         "scene.json: objects[0].parameters.WIRELOOM_REVERSE: a check box takes true or false, not \"yes\""},
        {R"("WIRELOOM_OFFSET": "2.5")", "scene.json: objects[0].parameters.WIRELOOM_OFFSET: expected a "
                                        "distance (a number), not the text \"2.5\""},
        {R"("WIRELOOM_SPLINE_MAX_LENGTH": {"degrees": 5})",
         "scene.json: objects[0].parameters.WIRELOOM_SPLINE_MAX_LENGTH: {\"degrees\": ...} is an angle, but "
         "WIRELOOM_SPLINE_MAX_LENGTH is a distance"},
        {R"("WIRELOOM_MODE": "Polygon")",
         "scene.json: objects[0].parameters.WIRELOOM_MODE: unknown enumeration member \"Polygon\": "
         "WIRELOOM_MODE "
         "takes MODE_POLYGON, MODE_EDGE, MODE_OUTLINE; did you mean MODE_POLYGON?"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(host::ParseScene(std::string(R"({"objects": [{"type": "wireloom", "parameters": {)") +
                                          c.parameters + "}}]}",
                                      "scene.json", vocabulary, parsed, error))
            << c.parameters;
        EXPECT_EQ(error, c.expected);
    }
}

// A plain number outside the panel's range is taken as given, with a warning that says how it
// is read; inside the range, or given with its unit, it passes quietly.
TEST(HostParameterCommands, PlainNumbersOutsideThePanelsRangeAreNoted)
{
    struct Case
    {
        const char* set;
        const char* warning; // "" for none
        const char* shown;   // the describe line's value
    };
    const Case cases[] = {
        {"WIRELOOM_ANGLE_THRESHOLD=30",
         "wireloom-host: warning: --set WIRELOOM_ANGLE_THRESHOLD=30 is 1718.87\xC2\xB0 (angles are given in "
         "radians), outside the panel's 0\xC2\xB0 to 180\xC2\xB0; write 30deg for degrees\n",
         "= 1718.873385\xC2\xB0 (30 rad)"},
        {"WIRELOOM_ANGLE_THRESHOLD=30deg", "", "= 30\xC2\xB0 (0.5235987756 rad)"},
        {"WIRELOOM_ANGLE_THRESHOLD=0.5", "", "= 28.64788976\xC2\xB0 (0.5 rad)"},
        {"WIRELOOM_POINT_CAP=-5",
         "wireloom-host: warning: --set WIRELOOM_POINT_CAP=-5 lies outside the panel's 0 or more; it is set "
         "as "
         "given\n",
         "= -5"},
    };
    for (const Case& c : cases)
    {
        host::SceneCommandOptions options;
        options.input = testsupport::ExamplePath("cube.json");
        options.sets = {c.set};
        const Outcome outcome = Invoke(host::DescribeScene, options);
        EXPECT_EQ(outcome.code, 0) << c.set;
        EXPECT_EQ(outcome.err, c.warning);
        const std::string symbol = std::string(c.set).substr(0, std::string(c.set).find('='));
        const std::string line = LineStarting(
            outcome.out, std::string(symbol == "WIRELOOM_POINT_CAP" ? "integer " : "slider ") + symbol + " ");
        EXPECT_NE(line.find(c.shown), std::string::npos) << line;
    }

    // A refused value stops the command with one line and the usage code.
    host::SceneCommandOptions options;
    options.input = testsupport::ExamplePath("cube.json");
    options.sets = {"WIRELOOM_VISIBLE_ONLY=yes"};
    const Outcome refused = Invoke(host::RunScene, options);
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err,
              "wireloom-host: --set: WIRELOOM_VISIBLE_ONLY: a check box takes true or false, not "
              "\"yes\"\n");
    options.sets = {"WIRELOOM_POINT_CAP=99999999999"};
    EXPECT_EQ(Invoke(host::RunScene, options).err,
              "wireloom-host: --set: WIRELOOM_POINT_CAP takes an integer from -2147483648 to 2147483647; "
              "99999999999 is out of range\n");
}

// A number outside the panel's range is set as given with a warning wherever it comes from and
// however it is written: a scene file's names the file and the parameter's place, and is checked
// against the panel of its own generator; a --set's names --set, and a --set that replaces a
// scene's value leaves only its own to note. Inside the range, or hidden by the panel, a number
// passes quietly.
TEST(HostParameterCommands, NumbersOutsideThePanelsRangeAreNotedWhereverTheyComeFrom)
{
    const auto loom = [](const std::string& parameters)
    { return R"({"type": "wireloom", "parameters": {)" + parameters + "}}"; };
    const std::string threshold = "objects[0].parameters.WIRELOOM_ANGLE_THRESHOLD: ";
    const std::string percentShown =
        R"("WIRELOOM_CONNECT": "CONNECT_EXPLODED", "WIRELOOM_LENGTH_MODE": "LENGTH_PERCENTAGE", )";
    struct Case
    {
        std::string objects; // the scene's object list, within [ and ]
        std::vector<std::string> sets;
        std::string warning; // after "wireloom-host: warning: " and the scene's path; "" for none
        const char* shown;   // a piece of the describe line of WIRELOOM_ANGLE_THRESHOLD; "" to skip
    };
    const Case cases[] = {
        // A scene file's bare number, in and out of range.
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": 30)"),
         {},
         ": " + threshold +
             "30 is 1718.87\xC2\xB0 (angles are given in radians), outside the panel's 0\xC2\xB0 to "
             "180\xC2\xB0; write \"30deg\" for degrees",
         "= 1718.873385\xC2\xB0 (30 rad)"},
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": -0.25)"),
         {},
         ": " + threshold +
             "-0.25 is -14.3239\xC2\xB0 (angles are given in radians), outside the panel's 0\xC2\xB0 to "
             "180\xC2\xB0; write \"-0.25deg\" for degrees",
         "(-0.25 rad)"},
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": 3.1)"), {}, "", "(3.1 rad)"},
        {loom(R"("WIRELOOM_POINT_CAP": -5)"),
         {},
         ": objects[0].parameters.WIRELOOM_POINT_CAP: -5 lies outside the panel's 0 or more; it is set as "
         "given",
         ""},
        {loom(R"("WIRELOOM_SEED": 10000000)"), {}, "", ""},
        {loom(percentShown + R"("WIRELOOM_LENGTH_PERCENT": -1)"),
         {},
         ": objects[0].parameters.WIRELOOM_LENGTH_PERCENT: -1 is -100% (1 is 100%), outside the panel's 0% "
         "or more; write \"-1%\" for a percentage",
         ""},
        // A scene file's number with its unit, in and out of range.
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": "-5deg")"),
         {},
         ": " + threshold + "\"-5deg\" lies outside the panel's 0\xC2\xB0 to 180\xC2\xB0; it is set as given",
         "= -5\xC2\xB0"},
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": {"degrees": 200.5})"),
         {},
         ": " + threshold +
             "{\"degrees\": 200.5} lies outside the panel's 0\xC2\xB0 to 180\xC2\xB0; it is set as given",
         "= 200.5\xC2\xB0"},
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": {"degrees": 179})"), {}, "", "= 179\xC2\xB0"},
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": "30deg")"), {}, "", "= 30\xC2\xB0"},
        {loom(percentShown + R"("WIRELOOM_LENGTH_PERCENT": "-50%")"),
         {},
         ": objects[0].parameters.WIRELOOM_LENGTH_PERCENT: \"-50%\" lies outside the panel's 0% or more; it "
         "is set as given",
         ""},
        {loom(percentShown + R"("WIRELOOM_LENGTH_PERCENT": "250%")"), {}, "", ""},
        // --set with its unit; a bare --set as before.
        {loom(""),
         {"WIRELOOM_ANGLE_THRESHOLD=-5deg"},
         "--set WIRELOOM_ANGLE_THRESHOLD=-5deg lies outside the panel's 0\xC2\xB0 to 180\xC2\xB0; it is set "
         "as given",
         "= -5\xC2\xB0"},
        {loom(""),
         {R"(WIRELOOM_ANGLE_THRESHOLD={"degrees": 181})"},
         "--set WIRELOOM_ANGLE_THRESHOLD={\"degrees\": 181} lies outside the panel's 0\xC2\xB0 to "
         "180\xC2\xB0; it is set as given",
         "= 181\xC2\xB0"},
        {loom(""),
         {"WIRELOOM_ANGLE_THRESHOLD=30"},
         "--set WIRELOOM_ANGLE_THRESHOLD=30 is 1718.87\xC2\xB0 (angles are given in radians), outside the "
         "panel's 0\xC2\xB0 to 180\xC2\xB0; write 30deg for degrees",
         "(30 rad)"},
        {loom(""), {"WIRELOOM_ANGLE_THRESHOLD=179deg"}, "", "= 179\xC2\xB0"},
        // The value used is the one noted.
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": 30)"), {"WIRELOOM_ANGLE_THRESHOLD=0.5"}, "", "(0.5 rad)"},
        {loom(R"("WIRELOOM_ANGLE_THRESHOLD": 0.5)"),
         {"WIRELOOM_ANGLE_THRESHOLD=-1deg"},
         "--set WIRELOOM_ANGLE_THRESHOLD=-1deg lies outside the panel's 0\xC2\xB0 to 180\xC2\xB0; it is set "
         "as given",
         "= -1\xC2\xB0"},
        // Each generator's own panel: Angle Min shows only with a facing source; the place names the
        // generator that holds the value.
        {loom(R"("WIRELOOM_ANGLE_MIN": 5)") + R"(, {"type": "null", "children": [)" +
             loom(R"("WIRELOOM_FACING_SOURCE": "FACING_VIEW", "WIRELOOM_ANGLE_MIN": {"degrees": -10})") +
             "]}",
         {},
         ": objects[1].children[0].parameters.WIRELOOM_ANGLE_MIN: {\"degrees\": -10} lies outside the "
         "panel's 0\xC2\xB0 to 180\xC2\xB0; it is set as given",
         ""},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        host::SceneCommandOptions options;
        options.input = folder.Write("scene.json", R"({"objects": [)" + c.objects + "]}");
        options.sets = c.sets;
        const Outcome outcome = Invoke(host::DescribeScene, options);
        EXPECT_EQ(outcome.code, 0) << c.objects;
        const std::string expected =
            c.warning.empty()
                ? ""
                : "wireloom-host: warning: " + (c.warning.rfind("--set", 0) == 0 ? "" : options.input) +
                      c.warning + "\n";
        EXPECT_EQ(outcome.err, expected) << c.objects;
        const std::string line = LineStarting(outcome.out, "slider WIRELOOM_ANGLE_THRESHOLD ");
        EXPECT_NE(line.find(c.shown), std::string::npos) << c.objects << "\n" << line;
    }

    // Run and press warn alike, and a warning changes no exit code.
    host::SceneCommandOptions options;
    options.input =
        folder.Write("scene.json", "{\"objects\": [" + loom(R"("WIRELOOM_SEED": 10000001)") + "]}");
    options.outDir = folder / "out";
    const std::string warning =
        "wireloom-host: warning: " + options.input +
        ": objects[0].parameters.WIRELOOM_SEED: 10000001 lies outside the panel's 0 to "
        "10000000; it is set as given\n";
    const Outcome run = Invoke(host::RunScene, options);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, warning);
    options.button = "WIRELOOM_OVERRIDE_POINT_CAP";
    const Outcome pressed = Invoke(host::PressButton, options);
    EXPECT_EQ(pressed.code, 0);
    EXPECT_EQ(pressed.err, warning);
}

TEST(HostParameterCommands, DescribeNamesEntriesBySymbolWithUnpaddedLabels)
{
    host::SceneCommandOptions options;
    options.input = testsupport::ExamplePath("grid.json");
    options.sets = {"WIRELOOM_GROW_PERCENT=50%", "WIRELOOM_CAMERA_LINK={\"link\": null}"};
    const Outcome outcome = Invoke(host::DescribeScene, options);
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const std::string& text = outcome.out;
    EXPECT_EQ(
        text.rfind("generator \"Grid Cells\" (objects[0])\ntab WIRELOOM_GROUP_MAIN \"Wireloom\" columns=1\n",
                   0),
        0u)
        << text;
    EXPECT_EQ(LineStarting(text, "cycle WIRELOOM_MODE "),
              "  cycle WIRELOOM_MODE \"Mode\" = MODE_POLYGON (members MODE_EDGE \"Edge\", MODE_POLYGON "
              "\"Polygon\", "
              "MODE_OUTLINE \"Outline\")");
    EXPECT_EQ(LineStarting(text, "real WIRELOOM_GROW_PERCENT "),
              "    real WIRELOOM_GROW_PERCENT \"Grow\" = 50% (0.5)");
    EXPECT_EQ(LineStarting(text, "integer WIRELOOM_POINT_CAP "),
              "      integer WIRELOOM_POINT_CAP \"Point Cap\" = 50000");
    EXPECT_EQ(LineStarting(text, "group WIRELOOM_GROUP_THRESHOLD_OPTIONS "),
              "  group WIRELOOM_GROUP_THRESHOLD_OPTIONS columns=2 [in fold WIRELOOM_ANGLE_THRESHOLD]");
    // No label keeps the padding the plug-in gives it ("Restrict         ", "Offset          ").
    EXPECT_EQ(text.find(" \" "), std::string::npos) << text;
    EXPECT_EQ(text.find("  \""), std::string::npos) << text;
}

TEST(HostParameterCommands, ParamsListsEveryParameterAndWhatItTakes)
{
    host::SceneCommandOptions options; // no input: one new generator
    const Outcome fresh = Invoke(host::ListSceneParameters, options);
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    std::istringstream lines(fresh.out);
    std::string title, header;
    std::getline(lines, title);
    std::getline(lines, header);
    EXPECT_EQ(title, "generator \"QAV Wireloom\" (objects[0]), * shown in its panel now:");
    EXPECT_EQ(Columns(header, header),
              (std::vector<std::string>{"", "SYMBOL", "KIND", "UNIT", "VALUE", "LABEL", "TAKES"}));
    const auto row = [&](const Outcome& outcome, const std::string& symbol)
    { return Columns(header, LineStarting(outcome.out, symbol + " ")); };
    EXPECT_EQ(row(fresh, "WIRELOOM_MODE"),
              (std::vector<std::string>{"*", "WIRELOOM_MODE", "cycle", "", "MODE_EDGE", "Mode",
                                        "MODE_EDGE (Edge), MODE_POLYGON (Polygon), MODE_OUTLINE (Outline)"}));
    EXPECT_EQ(row(fresh, "WIRELOOM_ANGLE_THRESHOLD"),
              (std::vector<std::string>{"*", "WIRELOOM_ANGLE_THRESHOLD", "number", "degrees", "0deg",
                                        "Threshold", "radians, or degrees as 30deg; 0deg to 180deg"}));
    // Not shown in Edge mode, but listed.
    EXPECT_EQ(row(fresh, "WIRELOOM_GROW_PERCENT"),
              (std::vector<std::string>{"", "WIRELOOM_GROW_PERCENT", "number", "percent", "100%", "Grow",
                                        "a fraction, or percent as 50%"}));
    EXPECT_EQ(row(fresh, "WIRELOOM_SEED"),
              (std::vector<std::string>{"*", "WIRELOOM_SEED", "integer", "", "12345", "Seed",
                                        "an integer; 0 to 10000000"}));
    EXPECT_EQ(row(fresh, "WIRELOOM_REVERSE")[4], "false");
    EXPECT_EQ(row(fresh, "WIRELOOM_HELP")[6], "press");

    options.input = testsupport::ExamplePath("grid.json");
    options.sets = {"WIRELOOM_ANGLE_THRESHOLD=0.5235987755982988", "WIRELOOM_REVERSE=true"};
    const Outcome grid = Invoke(host::ListSceneParameters, options);
    ASSERT_EQ(grid.code, 0) << grid.err;
    EXPECT_EQ(grid.out.rfind("generator \"Grid Cells\" (objects[0])", 0), 0u) << grid.out;
    EXPECT_EQ(row(grid, "WIRELOOM_MODE")[4], "MODE_POLYGON");
    EXPECT_EQ(row(grid, "WIRELOOM_GROW_PERCENT")[0], "*") << "shown in Polygon mode";
    EXPECT_EQ(row(grid, "WIRELOOM_ANGLE_THRESHOLD")[4], "30deg");
    EXPECT_EQ(row(grid, "WIRELOOM_REVERSE")[4], "true");
}

// A --set of a parameter, shown by the scene's panel or not, explores no more states of the
// description than the same value in the scene file (it may look once more at the generator's
// own panel), and gives the same result. Each form is counted from a process that has explored
// nothing yet.
TEST(HostParameterCommands, SetCostsNoMoreDescriptionsThanTheSceneFile)
{
    TempFolder folder;
    const nlohmann::json base = nlohmann::json::parse(ReadFile(testsupport::ExamplePath("cube.json")));
    struct Case
    {
        const char* symbol;
        const char* value; // as --set takes it; the scene file holds it as JSON when it parses
    };
    const Case cases[] = {
        {"WIRELOOM_LENGTH_PERCENT", "0.5"}, {"WIRELOOM_ANGLE_MIN", "0.2"},
        {"WIRELOOM_GROW_DISTANCE", "3"},    {"WIRELOOM_LENGTH_MODE", "LENGTH_ABSOLUTE"},
        {"WIRELOOM_GROW_ABSOLUTE", "true"}, {"WIRELOOM_OFFSET", "2.5"},
    };
    for (const Case& c : cases)
    {
        nlohmann::json scene = base;
        const nlohmann::json value = nlohmann::json::parse(c.value, nullptr, false);
        scene["objects"][0]["parameters"][c.symbol] = value.is_discarded() ? nlohmann::json(c.value) : value;
        const std::string file = folder.Write("scene.json", scene.dump());

        host::SceneCommandOptions options;
        options.input = file;
        options.outDir = folder / "file";
        host::ForgetDescribedForms();
        std::size_t before = host::DescribeNodeCalls();
        std::size_t exploredBefore = host::ExploredDescriptionStates();
        const Outcome fromFile = Invoke(host::RunScene, options);
        const std::size_t fileCalls = host::DescribeNodeCalls() - before;
        const std::size_t fileExplored = host::ExploredDescriptionStates() - exploredBefore;
        ASSERT_EQ(fromFile.code, 0) << fromFile.err;

        options.input = testsupport::ExamplePath("cube.json");
        options.outDir = folder / "set";
        options.sets = {std::string(c.symbol) + "=" + c.value};
        host::ForgetDescribedForms();
        before = host::DescribeNodeCalls();
        exploredBefore = host::ExploredDescriptionStates();
        const Outcome fromSet = Invoke(host::RunScene, options);
        const std::size_t setCalls = host::DescribeNodeCalls() - before;
        const std::size_t setExplored = host::ExploredDescriptionStates() - exploredBefore;
        ASSERT_EQ(fromSet.code, 0) << fromSet.err;

        // At most one more look at the generator's own panel, for the range of a plain number.
        EXPECT_LE(setExplored, fileExplored) << c.symbol;
        EXPECT_LE(setCalls, fileCalls + 1) << c.symbol;
        EXPECT_EQ(fromSet.err, fromFile.err) << c.symbol;
        EXPECT_EQ(ReadFile(folder / "set/result.json"), ReadFile(folder / "file/result.json")) << c.symbol;
    }
}

// The range a plain number is checked against is the one the generator's panel shows once every
// setting is made, in whatever order: a parameter that other settings reveal is checked, one the
// run's panel does not show is set without a look at other states.
TEST(HostParameterCommands, RangesComeFromThePanelTheSettingsShow)
{
    const std::string note = "wireloom-host: warning: --set WIRELOOM_LENGTH_PERCENT=-1 is -100% (1 is 100%), "
                             "outside the panel's 0% or more; write -1% for a percentage\n";
    const std::string angle =
        "wireloom-host: warning: --set WIRELOOM_ANGLE_MIN=5 is 286.479° (angles are given "
        "in radians), outside the panel's 0° to 180°; write 5deg for degrees\n";
    struct Case
    {
        std::vector<std::string> sets;
        std::string warning;
    };
    const Case cases[] = {
        {{"WIRELOOM_CONNECT=CONNECT_EXPLODED", "WIRELOOM_LENGTH_MODE=LENGTH_PERCENTAGE",
          "WIRELOOM_LENGTH_PERCENT=-1"},
         note},
        {{"WIRELOOM_LENGTH_PERCENT=-1", "WIRELOOM_CONNECT=CONNECT_EXPLODED",
          "WIRELOOM_LENGTH_MODE=LENGTH_PERCENTAGE"},
         note},
        {{"WIRELOOM_LENGTH_PERCENT=-1"}, ""},
        // Hidden without a facing source: no warning, though the setting's type was looked up in
        // other states of the description; shown once a facing source is set, in either order.
        {{"WIRELOOM_ANGLE_MIN=5"}, ""},
        {{"WIRELOOM_ANGLE_MIN=5", "WIRELOOM_FACING_SOURCE=FACING_VIEW"}, angle},
        {{"WIRELOOM_FACING_SOURCE=FACING_VIEW", "WIRELOOM_ANGLE_MIN=5"}, angle},
        // Shown while the settings are made, hidden once the angle mode is Range.
        {{"WIRELOOM_FACING_SOURCE=FACING_VIEW", "WIRELOOM_ANGLE_MIN=5", "WIRELOOM_ANGLE_MODE=ANGLE_RANGE"},
         ""},
    };
    for (const Case& c : cases)
    {
        host::SceneCommandOptions options;
        options.input = testsupport::ExamplePath("cube.json");
        options.sets = c.sets;
        host::ForgetDescribedForms();
        const Outcome outcome = Invoke(host::DescribeScene, options);
        std::string sets;
        for (const std::string& set : c.sets)
            sets += " --set " + set;
        EXPECT_EQ(outcome.code, 0) << sets;
        EXPECT_EQ(outcome.err, c.warning) << sets;
    }
}
