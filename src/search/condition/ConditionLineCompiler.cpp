/*
 * Compiles one comparison into postfix instructions: operands are emitted as they are read, and an
 * operator follows once both of its sides are in the sink. LineCompiler moves one shared position
 * along the line, descending from Comparison through Expression and Term to Factor, which goes
 * back to Expression for parentheses and for some function arguments. Names are resolved through
 * the name tables or the caller's externals. A failure records message and column, and false then
 * travels up the call chain. Instructions emitted before it stay in the sink, so the caller has to
 * discard them.
 */
#include "search/condition/ConditionLineCompiler.h"

#include "search/condition/ConditionNames.h"
#include "search/condition/ReadCLocaleNumber.h"

#include <array>
#include <cmath>
#include <string_view>

namespace quenwick {

void ConditionInstructionSink::Emit(const ConditionInstruction& instruction)
{
    ++count_;
    if (instructions_.size() < capacity_) {
        instructions_.push_back(instruction);
    }
}

namespace condition_line_compiler_detail {

using Op = CudaSearchConditionOpcode;

constexpr std::string_view kExpectedComparison = "expected comparison operator";
constexpr std::string_view kTextAfterComparison = "unexpected text after comparison";
constexpr std::string_view kExpectedFactor = "expected number, variable, or function";
constexpr std::string_view kExpectedClose = "expected ')'";
constexpr std::string_view kExpectedVectorClose = "expected ')' after vector";
constexpr std::string_view kExpectedArgumentClose = "expected ')' after function argument";
constexpr std::string_view kExpectedDistanceSeparator = "expected ',' between distance arguments";
constexpr std::string_view kExpectedDistanceClose = "expected ')' after distance arguments";
constexpr std::string_view kUnterminatedName = "unterminated variable name";
constexpr std::string_view kExpectedNameClose = "expected ')' after variable name";
constexpr std::string_view kExpectedVector = "expected vector expression";
constexpr std::string_view kVectorLiteralNumbers = "vector literal must contain three numbers";
constexpr std::string_view kTooDeep = "expression nests deeper than 64 parentheses or calls";

static_assert(kMaximumConditionNesting == 64, "the nesting message names the limit");

struct ComparisonOperator {
    std::string_view text;
    Op opcode;
};

// Two-character operators first, so ">=" is not read as ">".
constexpr std::array<ComparisonOperator, 5> kComparisons = {{
    {">=", Op::GreaterOrEqual},
    {"<=", Op::LessOrEqual},
    {"<", Op::Less},
    {"=", Op::Equal},
    {">", Op::Greater},
}};

// The dot belongs to names, so `car.prev.speed` is read in one piece. The '\0' that Peek gives at
// the end is not a name character, so an exhausted line fails this test.
bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// Changes ASCII letters only and ignores the locale, so the bytes of a UTF-8 name pass through
// unchanged.
std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// A name longer than a message can show is quoted by its beginning: a
// script may be megabytes long.
std::string Quoted(std::string_view prefix, std::string_view name)
{
    // The prefix brings the opening quote and the closing one is added below. A long name is cut
    // to 61 bytes plus three dots, 64 in all. If a two-byte character occupies bytes 60 and 61,
    // the cut moves back to 60 and drops it whole.
    constexpr std::size_t kLongestQuote = 64;
    std::string message(prefix);
    if (name.size() <= kLongestQuote) {
        message += name;
    } else {
        std::size_t cut = kLongestQuote - 3;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        message += name.substr(0, cut);
        message += "...";
    }
    message += '\'';
    return message;
}

// Recursive descent over one line. Every parser answers false once it has
// recorded the line's error; the position then no longer matters.
class LineCompiler {
public:
    LineCompiler(const std::string& line, const ConditionExternalValues& externals, ConditionInstructionSink& sink)
        : line_(line), externals_(externals), sink_(sink)
    {
    }

    std::optional<ConditionLineError> Compile()
    {
        if (!Comparison()) {
            return std::move(error_);
        }
        return std::nullopt;
    }

private:
    bool AtEnd() const { return position_ >= line_.size(); }
    // The '\0' at the end lets callers test for a character without a bounds check. A NUL inside
    // the line looks the same here, so the check for trailing text asks AtEnd() instead.
    char Peek() const { return AtEnd() ? '\0' : line_[position_]; }

    // Moves to the next item.
    void SkipSpace()
    {
        while (!AtEnd() && IsConditionSpace(line_[position_])) {
            ++position_;
        }
    }

    // Takes a 0-based index and stores a 1-based column. The false result lets a caller record the
    // error and give up in one return statement.
    bool Fail(std::string_view message, std::size_t index)
    {
        error_ = ConditionLineError{std::string(message), index + 1};
        return false;
    }

    // Skips blanks first, so a mismatch is reported at the next visible character or at the end of
    // the line.
    bool Expect(char c, std::string_view message)
    {
        SkipSpace();
        if (Peek() != c) {
            return Fail(message, position_);
        }
        ++position_;
        return true;
    }

    // Accepts exactly one comparison: `1 < 2 < 3` stops at column 7 with the text-after-comparison
    // error. The opcode is held back until the right side is compiled, so `1 < 2` becomes 1, 2,
    // Less.
    bool Comparison()
    {
        if (!Expression()) {
            return false;
        }
        SkipSpace();
        const Op* opcode = nullptr;
        for (const ComparisonOperator& comparison : kComparisons) {
            // The first match wins. `==` is no operator of its own: `=` matches, and the second
            // `=` then fails as the start of the right-hand expression.
            if (std::string_view(line_).substr(position_).starts_with(comparison.text)) {
                opcode = &comparison.opcode;
                position_ += comparison.text.size();
                break;
            }
        }
        if (opcode == nullptr) {
            return Fail(kExpectedComparison, position_);
        }
        if (!Expression()) {
            return false;
        }
        SkipSpace();
        if (!AtEnd()) {
            return Fail(kTextAfterComparison, position_);
        }
        sink_.Emit(ConditionOperation(*opcode));
        return true;
    }

    // expression: term, then any number of "+ term" or "- term".
    bool Expression() { return LeftAssociative(&LineCompiler::Term, '+', Op::Add, '-', Op::Subtract); }

    // term: factor, then any number of "* factor" or "/ factor".
    bool Term() { return LeftAssociative(&LineCompiler::Factor, '*', Op::Multiply, '/', Op::Divide); }

    // Emitting each operator as soon as its right operand is done groups from the left: `8 - 3 -
    // 2` becomes 8 3 Subtract 2 Subtract, which is 3 and not 7. Precedence comes from the operand
    // parser: in `2 + 3 * 4`, Term has already emitted the product when Add follows. A long chain
    // loops here and uses no nesting depth.
    bool LeftAssociative(bool (LineCompiler::*operand)(), char first, Op firstOpcode, char second, Op secondOpcode)
    {
        if (!(this->*operand)()) {
            return false;
        }
        for (;;) {
            SkipSpace();
            const char c = Peek();
            if (c != first && c != second) {
                return true;
            }
            ++position_;
            if (!(this->*operand)()) {
                return false;
            }
            sink_.Emit(ConditionOperation(c == first ? firstOpcode : secondOpcode));
        }
    }

    // The expression inside the parenthesis at `open`, with the nesting bounded.
    bool NestedExpression(std::size_t open)
    {
        // With 64 levels open, the next one fails at its own '('. The depth drops again after each
        // level, so side-by-side groups such as `(a) + (b)` do not add up.
        if (depth_ == kMaximumConditionNesting) {
            return Fail(kTooDeep, open);
        }
        ++depth_;
        const bool compiled = Expression();
        --depth_;
        return compiled;
    }

    // A number is tried before a name because digits are name characters too. The number reader
    // takes a sign, so `-5` is a factor, while `-car.speed` fails at the minus. `inf` is refused
    // as a number without moving the position and is then looked up as a variable name.
    bool Factor()
    {
        SkipSpace();
        const std::size_t start = position_;
        if (Peek() == '(') {
            return Parenthesised();
        }
        if (double number = 0.0; ReadNumber(number)) {
            sink_.Emit(ConditionConstant(number));
            return true;
        }
        if (!IsNameCharacter(Peek())) {
            return Fail(kExpectedFactor, start);
        }
        const std::string_view name = ReadName();
        SkipSpace();
        if (Peek() == '(') {
            return Call(name);
        }
        // A name counts as a variable only when no '(' follows it, even after blanks; otherwise it
        // is a function call.
        const std::optional<ConditionScalarVariable> variable = FindConditionScalarVariable(LowerCase(name));
        if (!variable) {
            return Fail(Quoted("unknown condition variable '", name), start);
        }
        sink_.Emit(ConditionScalarLoad(variable->value, variable->component));
        return true;
    }

    // A vector literal, or else a parenthesised expression.
    bool Parenthesised()
    {
        const std::size_t open = position_++;
        // The literal is tried first and emits nothing while it is being read, so giving up on it
        // leaves no stray instructions. After three numbers there is no way back: `(1, 2, 3 + 4)`
        // fails for want of ')' after the vector.
        std::array<double, 3> vector{};
        if (ReadVectorLiteralNumbers(vector)) {
            if (!Expect(')', kExpectedVectorClose)) {
                return false;
            }
            sink_.Emit(ConditionConstantVector(vector[0], vector[1], vector[2]));
            return true;
        }
        // Rewinds to just after the '(' and reads again as an expression. In `(1 + 2)` the literal
        // attempt has consumed the 1 and stopped at the plus. `(1, 2)` also lands here and fails
        // at its comma, column 3.
        position_ = open + 1;
        return NestedExpression(open) && Expect(')', kExpectedClose);
    }

    // A finite number as strtod reads it; infinities and NaN are not numbers.
    bool ReadNumber(double& number)
    {
        // The position moves only on success, which lets Factor retry the same text as a name.
        const std::size_t consumed = ReadCLocaleNumber(line_.c_str() + position_, number);
        if (consumed == 0 || !std::isfinite(number)) {
            return false;
        }
        position_ += consumed;
        return true;
    }

    std::string_view ReadName()
    {
        const std::size_t start = position_;
        while (!AtEnd() && IsNameCharacter(line_[position_])) {
            ++position_;
        }
        return std::string_view(line_).substr(start, position_ - start);
    }

    // After a '(': three numbers and two commas. When they do not match, the
    // position is where matching stopped.
    bool ReadVectorLiteralNumbers(std::array<double, 3>& vector)
    {
        // Emits nothing and records no error, since a mismatch means different things to its two
        // callers: Parenthesised rewinds, VectorOperand reports the place where reading stopped.
        for (std::size_t i = 0; i < vector.size(); ++i) {
            SkipSpace();
            if (i > 0) {
                if (Peek() != ',') {
                    return false;
                }
                ++position_;
                SkipSpace();
            }
            if (!ReadNumber(vector[i])) {
                return false;
            }
        }
        return true;
    }

    // The position is at the '(' after the name.
    bool Call(std::string_view writtenName)
    {
        const std::size_t open = position_++;
        const std::string name = LowerCase(writtenName);
        if (name == "kmh" || name == "deg") {
            if (!NestedExpression(open) || !Expect(')', kExpectedArgumentClose)) {
                return false;
            }
            sink_.Emit(ConditionOperation(name == "kmh" ? Op::KilometersPerHour : Op::Degrees));
            return true;
        }
        if (name == "time_since") {
            // Loaded before the argument so that the subtraction yields now minus then: at time
            // 90, an argument of 30 gives 60.
            sink_.Emit(ConditionScalarLoad(CudaSearchConditionValue::CurrentTime));
            if (!NestedExpression(open) || !Expect(')', kExpectedArgumentClose)) {
                return false;
            }
            sink_.Emit(ConditionOperation(Op::Subtract));
            return true;
        }
        if (name == "distance") {
            // The arguments are single vector operands, not expressions, so they take no part in
            // the nesting count and arithmetic inside them is refused.
            if (!VectorOperand() || !Expect(',', kExpectedDistanceSeparator) || !VectorOperand() ||
                !Expect(')', kExpectedDistanceClose)) {
                return false;
            }
            sink_.Emit(ConditionOperation(Op::Distance));
            return true;
        }
        if (name == "var" || name == "variable") {
            // ExternalValue consumes the closing parenthesis itself, so none is expected here.
            return ExternalValue();
        }
        return Fail(Quoted("unknown condition function '", name), position_);
    }

    // After `var(`: a quoted name, or everything up to the next ')', blanks
    // included, so an error shows the name exactly as it was written.
    bool ExternalValue()
    {
        SkipSpace();
        std::string_view written;
        if (Peek() == '"') {
            // Quotes allow a name to contain ')', which would end an unquoted one.
            const std::size_t closing = line_.find('"', position_ + 1);
            if (closing == std::string::npos) {
                return Fail(kUnterminatedName, line_.size());
            }
            written = std::string_view(line_).substr(position_ + 1, closing - position_ - 1);
            position_ = closing + 1;
            if (!Expect(')', kExpectedNameClose)) {
                return false;
            }
        } else {
            // Leading blanks are already skipped but trailing ones stay in the name: `var( a )`
            // looks up "a " with its blank and does not match a key "a".
            const std::size_t closing = line_.find(')', position_);
            if (closing == std::string::npos) {
                return Fail(kExpectedNameClose, line_.size());
            }
            written = std::string_view(line_).substr(position_, closing - position_);
            position_ = closing + 1;
        }
        // The keys are lower-case, so the lookup folds the name while the error quotes it as
        // written.
        const auto external = externals_.find(LowerCase(written));
        if (external == externals_.end()) {
            return Fail(Quoted("unknown external variable '", written), position_);
        }
        const ConditionExternalValue& value = external->second;
        // A scalar external carries its value in x; y and z are ignored.
        sink_.Emit(value.isVector ? ConditionConstantVector(value.x, value.y, value.z) : ConditionConstant(value.x));
        return true;
    }

    // An argument of distance: a vector literal, an external value or a vector name.
    bool VectorOperand()
    {
        SkipSpace();
        const std::size_t start = position_;
        if (Peek() == '(') {
            ++position_;
            std::array<double, 3> vector{};
            // Unlike in Parenthesised, a '(' here can only open a literal, so a mismatch is final.
            // `(1, x, 3)` at the start of a line would be reported at column 5, the x.
            if (!ReadVectorLiteralNumbers(vector)) {
                return Fail(kVectorLiteralNumbers, position_);
            }
            if (!Expect(')', kExpectedVectorClose)) {
                return false;
            }
            sink_.Emit(ConditionConstantVector(vector[0], vector[1], vector[2]));
            return true;
        }
        if (!IsNameCharacter(Peek())) {
            return Fail(kExpectedVector, start);
        }
        const std::string_view written = ReadName();
        const std::string name = LowerCase(written);
        SkipSpace();
        // Without a '(' after it, `var` is looked up as an ordinary vector name.
        if ((name == "var" || name == "variable") && Peek() == '(') {
            ++position_;
            return ExternalValue();
        }
        const std::optional<CudaSearchConditionValue> value = FindConditionVectorVariable(name);
        if (!value) {
            return Fail(Quoted("unknown vector variable '", written), position_);
        }
        sink_.Emit(ConditionVectorLoad(*value));
        return true;
    }

    // Held by reference, as are the externals and the sink, so all three must outlive the compiler
    // object.
    const std::string& line_;
    const ConditionExternalValues& externals_;
    ConditionInstructionSink& sink_;
    // A 0-based byte index that may equal the line's size. It goes backwards only when
    // Parenthesised gives up on a vector literal.
    std::size_t position_ = 0;
    std::size_t depth_ = 0;
    std::optional<ConditionLineError> error_;
};

}  // namespace condition_line_compiler_detail

// Each call builds a fresh LineCompiler, so position, depth and error start anew, while the sink
// keeps collecting across lines.
std::optional<ConditionLineError> CompileConditionLine(const std::string& line,
                                                       const ConditionExternalValues& externals,
                                                       ConditionInstructionSink& sink)
{
    return condition_line_compiler_detail::LineCompiler(line, externals, sink).Compile();
}

}  // namespace quenwick
