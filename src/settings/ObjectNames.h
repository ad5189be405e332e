#pragma once
// Tags, object names and scene names the game looks up. Builders name objects through these
// and the components that look them up compare or search with the same constants, so a typo
// cannot make a lookup miss silently. Level scenes are named by LevelNumbers::SceneName.
#include <string_view>

namespace Tags {

inline constexpr std::string_view Player = "Player";  // the ball
inline constexpr std::string_view Wood = "Wood";      // floor, walls, the goal's cup
inline constexpr std::string_view Moneda = "Moneda";  // a coin
inline constexpr std::string_view Powerup2x = "Powerup2x";
inline constexpr std::string_view HoleAttractor = "holeAttractor";
inline constexpr std::string_view WaterAttractor = "WaterAttractor";
inline constexpr std::string_view HoleAttractorMeta = "HoleAttractorMeta";  // the goal's pull
inline constexpr std::string_view DetectorMeta = "DetectorMeta";            // in the goal
inline constexpr std::string_view DetectorCaida = "DetectorCaida";          // under the board
inline constexpr std::string_view MainCamera = "MainCamera";
inline constexpr std::string_view UICamera = "UICamera";
inline constexpr std::string_view StageCanvas = "StageCanvas";

}  // namespace Tags

namespace ObjectNames {

// Objects that live the whole run, one each.
inline constexpr std::string_view GlobalSettings = "GlobalSettings";
inline constexpr std::string_view SceneLoader = "SceneLoader";
inline constexpr std::string_view AdMobLoader = "AdMobLoader";
// A scene's main user-interface canvas, and its dialog canvas made by its CanvasLoader.
inline constexpr std::string_view Canvas = "Canvas";
inline constexpr std::string_view ModalPanelCanvas = "ModalPanelCanvas";

inline constexpr std::string_view DetectorMeta = "DetectorMeta";
// Children of "StageCanvas" the level controller finds by name.
inline constexpr std::string_view Arrows = "Arrows";
inline constexpr std::string_view LogoInPanel = "LogoInPanel";
inline constexpr std::string_view HintButton = "HintButton";  // the route helper's offer
inline constexpr std::string_view CoinsParticles = "CoinsParticles";
inline constexpr std::string_view BestTimeMsg = "BestTimeMsg";
inline constexpr std::string_view TextLosePause = "TextLosePause";
inline constexpr std::string_view TotalCoinsTextPrizingPanel = "TotalCoinsText_PrizingPanel";
inline constexpr std::string_view TextPowerupCountDown = "TextPowerupCountDown";
inline constexpr std::string_view TextCoinsToSaveMe = "TextCoinsToSaveMe";
inline constexpr std::string_view TextLevel = "TextLevel";
inline constexpr std::string_view TextoMonedas = "TextoMonedas";
inline constexpr std::string_view RewardedCoinsTextAnim = "RewardedCoinsTextAnim";
inline constexpr std::string_view TimerText = "TimerText";
inline constexpr std::string_view TextLevelCleared = "TextLevelCleared";
inline constexpr std::string_view GlobalCoinsTextPausePanel = "GlobalCoinsTextPausePanel";

}  // namespace ObjectNames

namespace SceneNames {

inline constexpr std::string_view Splash = "Splash";  // the first scene of a run
inline constexpr std::string_view StartMenu = "StartMenu";
inline constexpr std::string_view LevelSelectMenu = "LevelSelectMenu";

}  // namespace SceneNames
