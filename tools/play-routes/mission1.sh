# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# The first mission, won from its objectives. From the title to the main menu (the step
# title); a new profile, the mission chosen and started, then the advisor's buildings in
# one block (see block). The fastest game speed lets the colony grow; the summary, then
# the mission's end window lead back to the main menu, which saves the profile with the
# mission completed.

# A block of the colony's utilities and its first home: a tidal generator (two cells by
# two), a desalinator and an electrolyser (one cell each, one above the other) beside it,
# and a habitat dome (two by two) beyond them, each touching the others, so that they join
# into one network without corridors. They go in the two rows next to the map's first
# inner edge, where no ridge or valley reaches but a new map's ground has a bump here and
# there, on which a building would place nothing: with the clock stopped the game is
# saved ("start"), the save shows the first site of two rows by five columns flat enough
# to build on, and the block goes there. Saved again ("block"), the colony holds all four
# buildings, or the run stops here. The clock stays stopped: the route sets its speed.
block() {
  local b
  echo "click view gamespeed_0"
  echo "save_as start"
  echo "flat_site start 2 2 5"
  for b in "mc2 t3 2 +0" "mc2 t5 2 +2" "mc3 t6 3 +2" "mc1 t1 2 +3"; do
    echo "build $b"
  done
  echo "shot block"
  echo "click tools neutral"
  echo "save_as block"
  echo "placed block 4"
}

# The saved game NAME.sav holds at least COUNT buildings on the map.
step_placed() {
  local count
  count=$(placed_buildings "$1")
  [ "$count" -ge "$2" ] || fail "the saved game $1.sav holds $count buildings, not $2: a building step placed nothing"
}

route_mission1() {
  cat <<EOR
title
shot main-menu
click _mainmenu mainmenu_start
pause 0.5
shot profiles
new_profile Diver
pause 0.5
shot missions
click _missions ID_mis1
pause 0.3
shot mission-chosen
click _missions start_mission
wait_log RS9
pause 2
shot colony
$(block)
click view gamespeed_4
wait_won Diver ID_mis1
pause 1
shot back-in-main-menu
check_won Diver ID_mis1 50
EOR
}
