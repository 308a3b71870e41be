# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# The third mission, won through its raids. The player has won the first two: a profile
# that records them is stored in the game's own form before the game lists its profiles
# (playing both first would triple the run), and the profile screen opens on it, the
# first in the list. The mission chosen and started, the colony goes in the two rows next
# to the map's first inner edge (see mission1.sh): a tidal generator, a desalinator over
# an electrolyser, a habitat dome, a second generator, two more domes (the guards, the
# turrets' crews and the cells' wardens live in them too), and a guard post over a
# defence turret, with the second turret beside it; each touches the next, so that they
# join into one network. The block is built twice along the edge, in case a bump spoils a
# site. The first turret brings the raiders. The mission's requests (a trader's offer, a
# festival) open a window over the map: each building step declines one that may show.
# Last the holding cells, which a working guard post opens; at the fastest speed the
# colony holds and fills its domes, and the summary and the end window lead back to the
# main menu. The mission is won in its first months, before the quake of its first year,
# which the run does not meet.
siege_blocks() {
  local c b
  for c in 6 30; do
    for b in "mc2 t3 2 $c" "mc2 t5 2 $((c + 2))" "mc3 t6 3 $((c + 2))" "mc1 t1 2 $((c + 3))" "mc2 t3 2 $((c + 5))" \
      "mc1 t1 2 $((c + 7))" "mc1 t1 2 $((c + 9))" "mc23 t20 2 $((c + 11))" "mc24 t23 3 $((c + 11))" \
      "mc24 t23 3 $((c + 12))"; do
      echo "build $b"
    done
    echo "shot block-$c"
  done
}

# The holding cells (two cells by two) beside the second turret of each block, once a
# guard post works: the colony runs at the fastest speed until the posts are built (ten
# days), and the cells are placed with the clock stopped.
cells() {
  local c
  echo "click view gamespeed_4"
  echo "pause 4"
  echo "click view gamespeed_0"
  for c in 6 30; do
    echo "build mc24 t21 2 $((c + 13))"
  done
  echo "shot cells"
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
map_size 61
pause 2
shot colony
$(siege_blocks)
$(cells)
click tools neutral
click view gamespeed_4
pause 1
shot raid
wait_won Admiral ID_mis3
pause 1
shot back-in-main-menu
check_won Admiral ID_mis3 30
EOR
}
