# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# A look at every screen, for a person to judge the pictures (nothing here is checked but
# that the game keeps running and the screens come up): the title, the main menu, its
# options and load windows, the profiles with the captain's screen, the missions and the
# sandbox, each mission's start, the colony by day (the first mission) and by night (the
# third keeps a fixed night light), every panel of the colony, the build list with a
# building's description, a raid and a disaster. The second and third missions open only
# after the earlier ones: the route leaves a profile "Abyss" that completed both in the
# save folder before the profile screen lists it (first in the list, so it is the one
# loaded), with skill levels that show five different level pictures.

# The profile NAME, written in its stored form to the game's save folder, with the skill
# levels the captain's screen is looked at with. (Named apart from play-run's own
# seed_profile, which the routes that check a medal count skill points from.)
step_seed_look_profile() {
  local plain="$out/seed-$1.txt"
  cat >"$plain" <<EOF
[PLAYER_NAME] ($1)
[CHARACTER_INDEX] 0
[SKILL_POINTS] 40
[CHARM_LEVEL] 0
[COMPASSION_LEVEL] 6
[LEADERSHIP_LEVEL] 4
[SMARTS_LEVEL] 3
[STRENGTH_LEVEL] 9

[COMPLETED_MISSIONS] ID_mis1 ID_mis2 [END_COMPLETED_MISSIONS]
[END]
EOF
  "$build/tools/brinemoor-codec" "$plain" "$(profile_file "$1")" || fail "the profile $1 does not encode"
}

# Until launch.log holds the line TEXT at least N times (a map start logs the same lines
# every time).
step_wait_log_count() {
  wait_until 60 "the log line \"$1\" $2 times" log_count_at_least "$1" "$2"
}
log_count_at_least() { [ -f "$game/launch.log" ] && [ "$(grep -cxF "$1" "$game/launch.log")" -ge "$2" ]; }

# The panels of the colony's tool bar, each opened, pictured and closed by its own button.
look_panels() {
  local opener panel
  while read -r opener panel; do
    echo "click tools $opener"
    echo "pause 0.4"
    echo "shot panel-$panel"
    echo "click $panel button_x"
  done <<EOF
open_production production
open_personnel personnel
open_research research
open_comments comments
open_status status
b1 budget
b2 expenses
b3 loans
b4 security
colony_help help
options_video options
loadsave load_save
EOF
}

# A building, where the run's building step knows the screen (it aims at 800 x 600).
look_build() {
  if [ "$width" = 800 ] && [ "$height" = 600 ]; then echo "build $*"; fi
}

# The special requests' window, when one is up, answered no (hidden, it takes no click).
look_decline() {
  echo "click special_requests special_no"
  echo "pause 0.3"
}

# From the main menu to the missions screen with the seeded profile.
look_to_missions() {
  cat <<EOF
click _mainmenu mainmenu_start
pause 0.5
click _player player_ok
pause 0.5
EOF
}

route_look() {
  cat <<EOF
wait_log "Direct Input ok"
seed_look_profile Abyss
home
shot title
click_at 400 460
wait_log "Music track loaded ok"
pause 0.5
shot main-menu
click _mainmenu mainmenu_options
pause 0.4
shot options
click options button_x
click _mainmenu loadgame
pause 0.4
shot load
click load_save button_x
click _mainmenu mainmenu_start
pause 0.5
shot profiles-captain
click _player character_next
pause 0.3
shot captain-next
click _player character_previous
click _player player_ok
pause 0.5
shot missions
click _missions ID_mis1
pause 0.3
shot mission1-chosen
click _missions ID_mis2
pause 0.3
shot mission2-chosen
click _missions ID_mis3
pause 0.3
shot mission3-chosen
click _missions to_sandbox
pause 0.3
shot sandbox
click _sandbox ID_san1
pause 0.3
shot sandbox-chosen
click _sandbox to_campaign
click _missions ID_mis1
click _missions start_mission
wait_log_count "land graphics - OK" 1
map_size 41
pause 3
shot mission1-start-day
$(look_panels)
click research x_r1
pause 0.3
shot panel-research-topic
click research button_x
click r build
pause 0.3
shot build-list
click r mc2
pause 0.3
shot build-list-utilities
click r t3
pause 0.4
shot build-description
click desc desc_x
click r build
$(look_build mc2 t3 2 6)
pause 0.5
shot placed
click tools neutral
click view gamespeed_4
pause 8
shot colony-growing
click view gamespeed_2
click tools back_main
pause 1
shot back-in-main-menu
$(look_to_missions)
click _missions ID_mis2
click _missions start_mission
wait_log_count "land graphics - OK" 2
map_size 51
pause 3
shot mission2-start
click tools back_main
pause 1
$(look_to_missions)
click _missions ID_mis3
click _missions start_mission
wait_log_count "land graphics - OK" 3
map_size 61
pause 3
shot mission3-start-night
$(look_build mc24 t23 2 20)
click tools neutral
click view gamespeed_4
pause 6
$(look_decline)
click view zoomout
click view zoomout
click view zoomout
pause 6
$(look_decline)
shot raid
pause 6
$(look_decline)
shot raid-later
click view gamespeed_2
click tools open_disasters
pause 0.4
shot disasters
click disasters d9
pause 1.5
shot quake
pause 3
$(look_decline)
shot quake-later
click tools open_disasters
click disasters d7
pause 2
shot disaster-d7
click tools back_main
pause 1
click _mainmenu mainmenu_start
pause 0.5
click _player player_ok
pause 0.5
click _missions to_sandbox
click _sandbox ID_san1
click _sandbox start_sandbox
wait_log_count "land graphics - OK" 4
pause 3
shot sandbox-start
EOF
}
