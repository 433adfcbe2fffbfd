// Shared helpers of the description tests: asking a generator for its description, and golden
// text files under tests/data (rewritten instead of compared when WIRELOOM_UPDATE_GOLDEN=1).
#pragma once

#include "DescriptionListing.h"
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

// Stored values to write into a generator's container before asking for its description.
using StoredValues = std::vector<std::pair<Int32, Int32>>;

class DescriptionTest : public GeneratorTest
{
protected:
    void Store(const StoredValues& values)
    {
        for (const auto& [id, value] : values)
            Data().SetInt32(id, value);
    }

    // GetDDescription into description, for the whole description or the single id.
    Bool Describe(Description& description, const DescID* single = nullptr,
                  DESCFLAGS_DESC flagsIn = DESCFLAGS_DESC::NONE, DESCFLAGS_DESC* flagsOut = nullptr)
    {
        description.SetSingleDescID(single);
        DESCFLAGS_DESC flags = flagsIn;
        const Bool result = Generator().GetDDescription(op, &description, flags);
        if (flagsOut)
            *flagsOut = flags;
        return result;
    }

    // Stores values, then asks for the description (all of it, or the single id); the flags after.
    DESCFLAGS_DESC DescribeWith(const StoredValues& values, Description& description,
                                const DescID* single = nullptr)
    {
        Store(values);
        DESCFLAGS_DESC flags = DESCFLAGS_DESC::NONE;
        EXPECT_TRUE(Describe(description, single, DESCFLAGS_DESC::NONE, &flags));
        return flags;
    }

    // The first-level ids of the recorded entries, in order.
    static std::vector<Int32> EntryIds(const Description& description)
    {
        std::vector<Int32> ids;
        for (Int32 i = 0; i < description.GetCount(); ++i)
            ids.push_back(description.GetEntry(i)->id[0].id);
        return ids;
    }
};

inline Bool UpdatingGoldenFiles()
{
    const char* update = std::getenv("WIRELOOM_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

// Compares actual with the file at tests/data/RELATIVE_PATH, or rewrites the file when updating.
inline void ExpectMatchesGolden(const std::string& relativePath, const std::string& actual)
{
    const std::string path = std::string(WIRELOOM_SOURCE_DIR) + "/tests/data/" + relativePath;
    if (UpdatingGoldenFiles())
    {
        std::ofstream out(path, std::ios::binary);
        out << actual;
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden file " << path << " (WIRELOOM_UPDATE_GOLDEN=1 writes it)";
    std::stringstream expected;
    expected << in.rdbuf();
    if (expected.str() == actual)
        return;
    // Name the first differing line; the whole text follows for context.
    std::istringstream wantLines(expected.str());
    std::istringstream gotLines(actual);
    std::string want;
    std::string got;
    for (int line = 1;; ++line)
    {
        const bool moreWant = bool(std::getline(wantLines, want));
        const bool moreGot = bool(std::getline(gotLines, got));
        if (!moreWant && !moreGot)
            break;
        if (!moreWant || !moreGot || want != got)
        {
            ADD_FAILURE() << path << ":" << line << " differs\n  expected: " << (moreWant ? want : "<end>")
                          << "\n  actual:   " << (moreGot ? got : "<end>") << "\nactual text:\n"
                          << actual;
            return;
        }
    }
    ADD_FAILURE() << path << " differs in line endings";
}

} // namespace testsupport
