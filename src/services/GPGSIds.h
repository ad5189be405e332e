/*
 * Holds the identifier strings as compile-time constants, so a misspelt name fails to compile
 * instead of failing at run time. The same constants are gathered in one array, which lets a check
 * loop over them without naming each. Nothing here needs an instance or any set-up before use.
 */
#pragma once
// The identifiers behind the game's achievements and its leaderboard, as registered with the
// game-services account (data/gameservices.json holds the registration: names, step counts).
// Code refers to them only by these names.
#include <array>

struct GPGSIds {
    // Achievement strings start with "vx.ach." and the leaderboard's with "vx.lb.". These are
    // plain character pointers, so == compares addresses; compare the text, for example through
    // std::string_view.
    static constexpr const char* achievement_curious_player = "vx.ach.curious_player";
    static constexpr const char* achievement_ace_of_stars_i = "vx.ach.ace_of_stars_i";
    static constexpr const char* achievement_first_10_steps = "vx.ach.first_10_steps";
    static constexpr const char* achievement_first_20_steps = "vx.ach.first_20_steps";
    static constexpr const char* achievement_first_30_steps = "vx.ach.first_30_steps";
    static constexpr const char* achievement_first_40_steps = "vx.ach.first_40_steps";
    static constexpr const char* achievement_5_in_a_row = "vx.ach.5_in_a_row";
    static constexpr const char* achievement_10_in_a_row = "vx.ach.10_in_a_row";
    static constexpr const char* achievement_friend_of_holes = "vx.ach.friend_of_holes";
    static constexpr const char* achievement_lover_of_holes = "vx.ach.lover_of_holes";
    static constexpr const char* achievement_swimmer = "vx.ach.swimmer";
    static constexpr const char* achievement_aquatic = "vx.ach.aquatic";
    static constexpr const char* achievement_coin_catcher = "vx.ach.coin_catcher";
    static constexpr const char* achievement_coin_lover = "vx.ach.coin_lover";
    static constexpr const char* achievement_coin_passionate = "vx.ach.coin_passionate";
    static constexpr const char* achievement_coin_madness = "vx.ach.coin_madness";
    static constexpr const char* achievement_ball_collector = "vx.ach.ball_collector";
    static constexpr const char* achievement_passion_for_balls = "vx.ach.passion_for_balls";
    static constexpr const char* achievement_love_for_balls = "vx.ach.love_for_balls";
    static constexpr const char* achievement_crazy_for_balls = "vx.ach.crazy_for_balls";
    static constexpr const char* leaderboard_best_coin_score = "vx.lb.best_coin_score";

    // Every one of the above, for checks of the registration.
    static constexpr std::array<const char*, 21> all = {
        achievement_curious_player, achievement_ace_of_stars_i,  achievement_first_10_steps,
        achievement_first_20_steps, achievement_first_30_steps,  achievement_first_40_steps,
        achievement_5_in_a_row,     achievement_10_in_a_row,     achievement_friend_of_holes,
        achievement_lover_of_holes, achievement_swimmer,         achievement_aquatic,
        achievement_coin_catcher,   achievement_coin_lover,      achievement_coin_passionate,
        achievement_coin_madness,   achievement_ball_collector,  achievement_passion_for_balls,
        achievement_love_for_balls, achievement_crazy_for_balls, leaderboard_best_coin_score,
    };
};
