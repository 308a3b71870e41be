# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# The first mission, won from its objectives. From the title to the main menu (the step
# title); a new profile, the mission chosen and started,
# then the advisor's buildings: a tidal generator (two cells by two), a desalinator and an
# electrolyser (one cell each) beside it, and a habitat dome (two by two) beyond them, each
# touching the others, so that they join into one network without corridors. They go in the
# two rows next to the map's first inner edge, which only the map's scattered bumps can
# make steep; as one of those may spoil a site, the block is built three times along the
# edge. The fastest game speed lets the colony grow; the summary, then the mission's end
# window lead back to the main menu, which saves the profile with the mission completed.
blocks() {
  local c
  for c in 6 17 28; do
    echo "build mc2 t3 2 $c"
    echo "build mc2 t5 2 $((c + 2))"
    echo "build mc3 t6 3 $((c + 2))"
    echo "build mc1 t1 2 $((c + 3))"
    echo "shot block-$c"
  done
}

route_mission1() {
  cat <<EOF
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
map_size 41
pause 2
shot colony
$(blocks)
click tools neutral
click view gamespeed_4
wait_won Diver ID_mis1
pause 1
shot back-in-main-menu
check_won Diver ID_mis1 50
EOF
}
