# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# The third mission, won as its raid begins. The player has won the first two: a profile
# that records them is stored in the game's own form before the game lists its profiles
# (playing both first would triple the run), and the profile screen opens on it, the
# first in the list. The mission chosen and started, the clock is stopped and the colony
# laid out in the three rows next to the map's first inner edge (see mission1.sh), where
# no ridge or valley reaches but the ground has a bump here and there: the game is saved,
# and the save shows the first site of ten columns flat enough to build on. In its first
# two rows a tidal generator, a habitat dome, a second generator and two more domes (the
# guards, the turrets' crews and the cells' wardens live in them too); under the first
# generator a desalinator and an electrolyser, and under the first dome a guard post.
# Each touches the one before, so that they join into one network, which the two
# generators carry whole. With the clock stopped no request comes up while the colony
# is laid out (the colonists' festival waits for colonists); each building step declines
# one that may show all the same.
colony() {
  local b
  for b in "mc2 t3 2 +0" "mc2 t5 4 +0" "mc3 t6 4 +1" "mc1 t1 2 +2" "mc2 t3 2 +4" "mc1 t1 2 +6" \
    "mc1 t1 2 +8" "mc23 t20 4 +2"; do
    echo "build $b"
  done
}

# The defences last, as the mission's advisor asks. The colony runs at the fastest speed
# until its domes and guard post work (twelve days and more); with the clock stopped, the
# holding cells (two columns of one row) the working guard post opens go under the second
# generator and the next dome, and at the fastest speed they are built (fourteen days).
# Last, with the clock stopped again, two defence turrets between the guard post and the
# cells. The first turret to stand brings the raiders out of the dark, far outside the
# map; with both turrets standing the mission is won at once, before the raiders'
# torpedoes can break the network (each dome or turret they sink cuts the buildings
# beyond it off the generators). A request (a festival, a trader's offer) may now come up
# at any time and take a building step's last click: each of these steps is given twice,
# and the second, on a building already placed, places nothing. The summary and the end
# window lead back to the main menu. The mission is won in its first months, before the
# quake of its first year, which the run does not meet.
defences() {
  local b
  echo "click view gamespeed_4"
  echo "pause 5"
  echo "click view gamespeed_0"
  echo "shot colony-working"
  echo "build mc24 t21 4 +5"
  echo "build mc24 t21 4 +5"
  echo "click view gamespeed_4"
  echo "pause 4"
  echo "click view gamespeed_0"
  echo "shot cells"
  for b in "mc24 t23 4 +3" "mc24 t23 4 +4"; do
    echo "build $b"
    echo "build $b"
  done
  echo "shot turrets"
}

route_mission3() {
  cat <<EOR
title
seed_profile Admiral 120 ID_mis1 ID_mis2
shot main-menu
click _mainmenu mainmenu_start
pause 0.5
click _player ls_item_0
pause 0.3
shot profile-chosen
click _player player_ok
pause 0.5
shot missions
click _missions ID_mis3
pause 0.3
shot mission-chosen
click _missions start_mission
wait_log RS9
pause 2
click view gamespeed_0
shot colony
save_as start
flat_site start 2 3 10
$(colony)
shot colony-laid-out
$(defences)
click tools neutral
click view gamespeed_4
pause 1
shot turrets-rising
wait_won Admiral ID_mis3
pause 1
shot back-in-main-menu
check_won Admiral ID_mis3 30
EOR
}
