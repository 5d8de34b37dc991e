/*
 * Checks the compiler that turns a condition script into a postfix program, one comparison per
 * line, with the lines joined by a logical and. Tables pair scripts with the exact instructions or
 * the exact error text, including line and column, so a change of wording or position shows up
 * here. A compilation ends in one of three ways: a condition, an error, or neither for a blank
 * script. The last tests cover the bounds on quoted names, nesting depth and program length.
 */
#include "search/condition/CompileConditionScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace compile_condition_script_test {

using namespace quenwick;
using Op = CudaSearchConditionOpcode;
using V = CudaSearchConditionValue;
using Program = std::vector<ConditionInstruction>;

// This and the next two helpers keep the expected programs short enough to read beside their
// scripts: an operation, a constant and a scalar load.
ConditionInstruction O(Op opcode) { return ConditionOperation(opcode); }
ConditionInstruction C(double x) { return ConditionConstant(x); }
ConditionInstruction S(V value, double component = 0.0) { return ConditionScalarLoad(value, component); }

// The flag at the end tells a vector from a scalar: the first entry compiles to a constant vector,
// the others to a plain constant made from their first number. Names are looked up without regard
// to case, so "LIMIT" finds limit.
const ConditionExternalValues kExternals = {
    {"bf_target_point", {1.0, 2.0, 3.0, true}},
    {"limit", {7.0, 0.0, 0.0, false}},
    {"two words", {2.0, 0.0, 0.0, false}},
};

// Builds the very long and very deep scripts of the bounds tests; a count of zero gives an empty
// string.
std::string Repeat(const std::string& text, std::size_t count)
{
    std::string repeated;
    for (std::size_t i = 0; i < count; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST(CompileConditionScript, CompilesToPostfixInstructions)
{
    struct Case {
        std::string script;
        Program instructions;
    };
    // Operands come before their operator. In 1 + 2 * 3 - 4 / 5 the product 2 * 3 is emitted
    // before the add, then 4 / 5 before the subtract, and the comparison closes the line. A second
    // line adds its own comparison and then one LogicalAnd. The time_since function has no opcode
    // of its own here: it becomes the current time, its argument and a subtract.
    const Case cases[] = {
        {"kmh(car.speed) >= 200", {S(V::Speed), O(Op::KilometersPerHour), C(200), O(Op::GreaterOrEqual)}},
        {"car.speed > 10\ncar.gear = 3",
         {S(V::Speed), C(10), O(Op::Greater), S(V::Gear), C(3), O(Op::Equal), O(Op::LogicalAnd)}},
        {"CAR.SPEED > 1", {S(V::Speed), C(1), O(Op::Greater)}},
        {"0 - car.speed < 0", {C(0), S(V::Speed), O(Op::Subtract), C(0), O(Op::Less)}},
        {"(1, 2, 3) > 0", {ConditionConstantVector(1, 2, 3), C(0), O(Op::Greater)}},
        {"distance(car.pos, (10,0,5)) < 3",
         {ConditionVectorLoad(V::Position), ConditionConstantVector(10, 0, 5), O(Op::Distance), C(3), O(Op::Less)}},
        {"time_since(last_improvement.time) > 60",
         {S(V::CurrentTime), S(V::LastImprovementTime), O(Op::Subtract), C(60), O(Op::Greater)}},
        {"deg(car.pitch) <= 30", {S(V::Pitch), O(Op::Degrees), C(30), O(Op::LessOrEqual)}},
        // Precedence and associativity: products first, then left to right.
        {"1 + 2 * 3 - 4 / 5 = car.vel.yaw",
         {C(1), C(2), C(3), O(Op::Multiply), O(Op::Add), C(4), C(5), O(Op::Divide), O(Op::Subtract),
          S(V::AngularVelocity, 2), O(Op::Equal)}},
        {"(1 + 2) * 3 > 9 - 1 - 1",
         {C(1), C(2), O(Op::Add), C(3), O(Op::Multiply), C(9), C(1), O(Op::Subtract), C(1), O(Op::Subtract),
          O(Op::Greater)}},
        {"((car.rpm)) > 0", {S(V::Rpm), C(0), O(Op::Greater)}},
        // Numbers as strtod reads them; the sign belongs to the number.
        {"car.rpm<-1.5e1", {S(V::Rpm), C(-15), O(Op::Less)}},
        {"car.rpm<=+.5", {S(V::Rpm), C(0.5), O(Op::LessOrEqual)}},
        {"car.rpm > 0x1p4", {S(V::Rpm), C(16), O(Op::Greater)}},
        {"car.rpm > 1e-400", {S(V::Rpm), C(0), O(Op::Greater)}},
        {"2 * -3 = car.x", {C(2), C(-3), O(Op::Multiply), S(V::Position, 1), O(Op::Equal)}},
        // Every white-space byte separates; a carriage return stays in its line.
        {"\tcar.rpm\v>\f1 \r\n\r\ncar.gear=1\r",
         {S(V::Rpm), C(1), O(Op::Greater), S(V::Gear), C(1), O(Op::Equal), O(Op::LogicalAnd)}},
        // External values are constants of the program.
        {"distance(car.prev.pos, var(bf_target_point)) < Variable(\"LIMIT\")",
         {ConditionVectorLoad(V::PreviousPosition), ConditionConstantVector(1, 2, 3), O(Op::Distance), C(7),
          O(Op::Less)}},
        {"var( limit) > var(\"two words\")", {C(7), C(2), O(Op::Greater)}},
        {"var(two words) = 2", {C(2), C(2), O(Op::Equal)}},
        {"var(bf_target_point) > 0", {ConditionConstantVector(1, 2, 3), C(0), O(Op::Greater)}},
        {"distance(var(limit), VAR (\"limit\" )) = 0",
         {C(7), C(7), O(Op::Distance), C(0), O(Op::Equal)}},
    };
    for (const Case& c : cases) {
        const ConditionScriptCompilation compiled = CompileConditionScript(c.script, kExternals);
        // Stops at the first failure, because the checks below dereference the condition; the
        // compiler's own message is printed to show why the script was refused.
        ASSERT_FALSE(compiled.error) << c.script << ": " << *compiled.error;
        ASSERT_TRUE(compiled.condition) << c.script;
        EXPECT_EQ(compiled.condition->instructions, c.instructions) << c.script;
        // The script cannot set these two times, so a fresh program starts with both at zero.
        EXPECT_EQ(compiled.condition->lastImprovementTimeSeconds, 0.0);
        EXPECT_EQ(compiled.condition->lastRestartTimeSeconds, 0.0);
    }
}

TEST(CompileConditionScript, BlankScriptsHaveNoCondition)
{
    // Neither a condition nor an error comes back, so a caller must not take a missing condition
    // for a failure.
    for (const std::string script : {"", "\n", " \t\r\n\v\f\n\n"}) {
        const ConditionScriptCompilation compiled = CompileConditionScript(script, {});
        EXPECT_FALSE(compiled.condition);
        EXPECT_FALSE(compiled.error);
    }
}

TEST(CompileConditionScript, FailsWithLineAndColumn)
{
    struct Case {
        std::string script;
        std::string error;
    };
    // Columns count from 1, and the place reported depends on the error. An unknown variable is
    // reported where its name begins, as column 3 for two blanks and Car.Bogus. An unknown
    // function is reported just after its opening parenthesis, as column 6 for SQRT(4), and an
    // unknown external name after the closing one, as column 13 for var(Nothing). The script with
    // a zero byte is built with an explicit length of 14, since a plain literal would end at that
    // byte.
    const Case cases[] = {
        {"car.speed == 5", "Condition line 1: expected number, variable, or function at column 12"},
        {"car.speed != 5", "Condition line 1: expected comparison operator at column 11"},
        {"car.speed <> 5", "Condition line 1: expected number, variable, or function at column 12"},
        {"car.speed", "Condition line 1: expected comparison operator at column 10"},
        {"car.speed >", "Condition line 1: expected number, variable, or function at column 12"},
        {"car.speed >\r\n", "Condition line 1: expected number, variable, or function at column 13"},
        {"car.speed > 5 6", "Condition line 1: unexpected text after comparison at column 15"},
        {"car.speed > 1\rx", "Condition line 1: unexpected text after comparison at column 15"},
        {std::string("car.speed > 1\0", 14), "Condition line 1: unexpected text after comparison at column 14"},
        {"car.speed > 1,5", "Condition line 1: unexpected text after comparison at column 14"},
        {"-car.speed < 0", "Condition line 1: expected number, variable, or function at column 1"},
        {"car.position > 0", "Condition line 1: unknown condition variable 'car.position' at column 1"},
        {"  Car.Bogus > 0", "Condition line 1: unknown condition variable 'Car.Bogus' at column 3"},
        {"car.speed > inf", "Condition line 1: unknown condition variable 'inf' at column 13"},
        {"car.speed > 1e999", "Condition line 1: unknown condition variable '1e999' at column 13"},
        {"car.speed > nan(1)", "Condition line 1: unknown condition function 'nan' at column 17"},
        {"SQRT(4) > 1", "Condition line 1: unknown condition function 'sqrt' at column 6"},
        {"(1 + 2 > 0", "Condition line 1: expected ')' at column 8"},
        {"(1, 2) > 0", "Condition line 1: expected ')' at column 3"},
        {"(1, 2, 3 > 0", "Condition line 1: expected ')' after vector at column 10"},
        {"kmh(car.speed > 1", "Condition line 1: expected ')' after function argument at column 15"},
        {"time_since(1", "Condition line 1: expected ')' after function argument at column 13"},
        {"distance(car.speed, car.position) < 1",
         "Condition line 1: unknown vector variable 'car.speed' at column 19"},
        {"distance((1, 2), car.pos) < 1", "Condition line 1: vector literal must contain three numbers at column 15"},
        {"distance((1, 2, 3 car.pos) < 1", "Condition line 1: expected ')' after vector at column 19"},
        {"distance(, car.pos) < 1", "Condition line 1: expected vector expression at column 10"},
        {"distance(car.pos car.prev.pos) > 1",
         "Condition line 1: expected ',' between distance arguments at column 18"},
        {"distance(car.pos, car.prev.pos > 1",
         "Condition line 1: expected ')' after distance arguments at column 32"},
        {"distance(car.pos, car.pos", "Condition line 1: expected ')' after distance arguments at column 26"},
        {"var(\"limit) > 1", "Condition line 1: unterminated variable name at column 16"},
        {"var(\"limit\" x) > 1", "Condition line 1: expected ')' after variable name at column 13"},
        {"var(limit > 1", "Condition line 1: expected ')' after variable name at column 14"},
        {"var(Nothing) > 1", "Condition line 1: unknown external variable 'Nothing' at column 13"},
        {"var(\" limit\") > 1", "Condition line 1: unknown external variable ' limit' at column 14"},
        // An unquoted name keeps its trailing blanks, as a quoted one would.
        {"var( limit ) > 0", "Condition line 1: unknown external variable 'limit ' at column 13"},
        // Blank lines count.
        {"car.speed > 1\n\n car.bogus > 1", "Condition line 3: unknown condition variable 'car.bogus' at column 2"},
        {"\n\n\r\n\n car.bogus > 1", "Condition line 5: unknown condition variable 'car.bogus' at column 2"},
    };
    for (const Case& c : cases) {
        const ConditionScriptCompilation compiled = CompileConditionScript(c.script, kExternals);
        EXPECT_FALSE(compiled.condition) << c.script;
        // A script that compiles by mistake shows up as "(none)" in the failure text, so the error
        // is never dereferenced while empty.
        EXPECT_EQ(compiled.error.value_or("(none)"), c.error) << c.script;
    }
}

// A message quotes a long name by its first 61 bytes, whole UTF-8
// characters only: a script may hold a name of megabytes.
TEST(CompileConditionScript, QuotesOnlyTheBeginningOfALongName)
{
    // Ten mebibytes of name. The message must stay short, but the column still counts the full
    // name: four bytes for "var(", the name, the closing parenthesis, and one more because columns
    // start at 1, hence the size plus 6.
    const std::string name = Repeat("n", 10 << 20);
    EXPECT_EQ(CompileConditionScript("var(" + name + ") > 1", kExternals).error,
              "Condition line 1: unknown external variable '" + Repeat("n", 61) + "...' at column " +
                  std::to_string(name.size() + 6));
    // A name of exactly 64 bytes is still quoted whole. Longer ones are cut to 61 bytes plus three
    // dots, which again makes 64.
    EXPECT_EQ(CompileConditionScript(Repeat("v", 64) + " > 1", kExternals).error,
              "Condition line 1: unknown condition variable '" + Repeat("v", 64) + "' at column 1");
    // The two-byte character takes bytes 61 and 62, so a cut after 61 would split it and the quote
    // falls back to 60 bytes. The name has 60 + 2 + 10 = 72 bytes, which puts the column at 78.
    // The letters b come from a separate string because b is a hexadecimal digit and would be read
    // as part of the escape.
    const std::string accented = Repeat("a", 60) + "\xc3\xa9" + Repeat("b", 10);
    EXPECT_EQ(CompileConditionScript("var(" + accented + ") > 1", kExternals).error,
              "Condition line 1: unknown external variable '" + Repeat("a", 60) + "...' at column 78");
}

TEST(CompileConditionScript, BoundsTheNestingDepth)
{
    // The literal inside 64 parentheses is the deepest that compiles; one more is refused at the
    // 65th parenthesis, which is column 65.
    const std::string deepest = Repeat("(", 64) + "1" + Repeat(")", 64) + " > 0";
    EXPECT_TRUE(CompileConditionScript(deepest, {}).condition);
    const std::string tooDeep = "(" + deepest;
    const std::string message = "Condition line 1: expression nests deeper than 64 parentheses or calls at column 65";
    EXPECT_EQ(CompileConditionScript(tooDeep, {}).error, message);
    // The same message for a million parentheses shows that parsing stops at the bound and does
    // not recurse on, which could exhaust the stack.
    EXPECT_EQ(CompileConditionScript(Repeat("(", 1000000), {}).error, message);

    // Calls use up the same depth as parentheses, so 64 nested calls are the limit too.
    const std::string calls = Repeat("kmh(", 64) + "1" + Repeat(")", 64) + " > 0";
    EXPECT_TRUE(CompileConditionScript(calls, {}).condition);
    // The prefix takes 4 columns and 64 calls of 4 bytes take 256, so the parenthesis of the 65th
    // call stands at 260 + 4 = 264.
    EXPECT_EQ(CompileConditionScript("1 < " + Repeat("deg(", 100000), {}).error,
              "Condition line 1: expression nests deeper than 64 parentheses or calls at column 264");
}

TEST(CompileConditionScript, AllowsAtMost256Instructions)
{
    // A first line of 4 or 5 instructions, then 63 lines of 3 and their And each.
    const std::string tail = Repeat("\n1 < 2", 63);
    // The first line gives 4 instructions: two constants, the conversion and the comparison. The
    // tail gives 63 * 4 = 252, so the program is exactly at the limit of 256.
    const ConditionScriptCompilation full = CompileConditionScript("kmh(1) < 2" + tail, {});
    ASSERT_TRUE(full.condition);
    EXPECT_EQ(full.condition->instructions.size(), 256U);
    EXPECT_EQ(full.condition->instructions.back(), O(Op::LogicalAnd));

    const ConditionScriptCompilation over = CompileConditionScript("1 + 1 < 2" + tail, {});
    EXPECT_FALSE(over.condition);
    EXPECT_EQ(over.error, "Condition script exceeds the 256-instruction limit");

    // A line is checked whole before the limit: its own error comes first.
    const std::string longLine = "1" + Repeat(" + 1", 100000);
    EXPECT_EQ(CompileConditionScript(longLine + " > 0", {}).error, "Condition script exceeds the 256-instruction limit");
    // The long sum is 1 + 4 * 100000 = 400001 bytes and " > " adds three, so the unknown name
    // begins at column 400005.
    EXPECT_EQ(CompileConditionScript(longLine + " > car.bogus", {}).error,
              "Condition line 1: unknown condition variable 'car.bogus' at column 400005");
}

}  // namespace compile_condition_script_test
