// The configuration's condition expressions over a row of every supported kind.
#include <string>

#include "config/EvalUtils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    using NewLogic::eval::EvalUtils;
    // Built once and shared by all inputs. The two long long limits let expressions reach the
    // edges of integer arithmetic; the lowest is written as a subtraction because its positive
    // counterpart does not fit the type.
    static const EvalUtils::Values row = {
        {"level", 3},
        {"days", 9223372036854775807LL},
        {"low", -9223372036854775807LL - 1},
        {"ratio", 0.5},
        {"small", 1.5f},
        {"on", true},
        {"channel", std::string("huawei")},
        {"empty", std::string()},
    };
    try {
        (void)EvalUtils::EvalExpression(std::string(brimo::fuzz::Text(data, size)), row);
    } catch (const NewLogic::eval::EvalError&) {
    }
    return 0;
}
