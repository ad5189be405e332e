#pragma once
// The game's own promotions, drawn in code, that the offline advert stand-ins show: three
// banners taking turns, a full-page interstitial and a five-second video clip of a ball
// rolling over a board and collecting coins.
namespace HouseAds {
void Install();  // idempotent
}
