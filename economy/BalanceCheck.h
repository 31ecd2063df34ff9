#pragma once

#include <string>
#include <vector>

namespace brimo::economy {

/// The sessions whose game ended with balances other than its server's, one line each
/// ("default session 3 (seed 12345): game 1.00 yuan, 170 gold (10 not reported yet); server
/// 0.00 yuan, 160 gold"). Gold the game used and has not reported yet counts as the game's
/// only, and money an opened packet's flight is still bringing to the label as the server's;
/// a session whose server balances could not be read is named too. Lines without balances
/// (files of older runs) are not checked.
std::vector<std::string> BalanceMismatches(const std::vector<std::string>& lines,
                                           const std::string& label);

}  // namespace brimo::economy
