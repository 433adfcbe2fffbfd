/*
 * Checks the registration gate and the minimum host version of each plugin generation against
 * fixed host version numbers.
 */
#include "Generation.h"

#include <gtest/gtest.h>

using wireloom::Generation;

struct GateCase
{
    Generation generation;
    Int32 hostVersion;
    bool registers;
};

TEST(RegistrationGate, BoundariesOfEveryGeneration)
{
    // R21 passes only strictly between 21000 and 23000, and 0 and -1 fail for it; R23 and R25 both
    // need more than 23000.
    const GateCase cases[] = {
        {Generation::R20, 20017, true}, {Generation::R20, 30000, true}, {Generation::R21, 21000, false},
        {Generation::R21, 21001, true}, {Generation::R21, 22999, true}, {Generation::R21, 23000, false},
        {Generation::R21, 0, false},    {Generation::R21, -1, false},   {Generation::R23, 23000, false},
        {Generation::R23, 23001, true}, {Generation::R23, 23100, true}, {Generation::R25, 23000, false},
        {Generation::R25, 23001, true}, {Generation::R25, 25004, true},
    };
    for (const GateCase& c : cases)
        EXPECT_EQ(wireloom::RegistrationGatePasses(c.generation, c.hostVersion), c.registers)
            << "R" << int(c.generation) << " on host " << c.hostVersion;
}

TEST(RegistrationGate, MinimumHostVersions)
{
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R20, false), 20017);
    // Only R23 answers the second argument with a different version: 23100 instead of 23000.
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R20, true), 20017);
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R21, false), 21000);
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R23, false), 23000);
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R23, true), 23100);
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R25, false), 25004);
    EXPECT_EQ(wireloom::MinimumHostVersion(Generation::R25, true), 25004);
}
