#pragma once
// The ball catalogue file, data/balls.txt: one ball a line, in shop order.
//
//   # comment
//   ball name="Classic" look=gores colors=#2476e8,#eb4040 price=0 multiplier=2 slowmo=8
//
// Every key is required but colors, which a look needs as many of as it takes (BallSkins).
// price: coins, 0 to 1000000; multiplier: coins per coin during a power-up, 1 to 100;
// slowmo: seconds of slow motion, 0 (no slow motion) to 60, in plain decimal. Names are
// unique. At most 64 balls (the ownership mask's bits), at least one; the first ball is free
// because every game starts owning it. Bad data is refused whole, with the first fault as
// "FILE:LINE: what was wrong; expected what".
#include <filesystem>
#include <string>
#include <string_view>

#include "shop/BallType.h"

struct BallCatalogueResult {
    BallTypes balls;    // with index and look set; materials are made by the shop
    std::string error;  // empty when the data was good
    bool ok() const { return error.empty(); }
};

namespace BallCatalogue {

BallCatalogueResult Parse(std::string_view text, std::string_view sourceName);
BallCatalogueResult Load(const std::filesystem::path& path);
// DataDir()/balls.txt, read once; later calls give the same result.
const BallCatalogueResult& Shipped();
std::filesystem::path ShippedPath();

}  // namespace BallCatalogue
