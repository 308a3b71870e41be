# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# The second mission, won from the reef outpost it starts with. It opens only to a player
# who has won the first: a new profile is made on the profile screen as in the first
# mission's route, and the first mission is added to the completed ones of the file the game
# wrote (the quickest honest way to a profile after that win, without playing it again).
# The profile screen is left and opened again from the main menu, which reads the file, as
# it does for a returning player. The second mission is chosen and started; the colony is
# the state file's, whose cells' ground the building steps take.
# Then the advisor's buildings below the outpost's row of plants and corridors (row 27,
# columns 25 to 36), each two cells by two: two nodule miners on the manganese-rich cells
# in front of its desalinator, corridors and electrolyser, touching them; beside the second
# miner a storage depot to keep the nodules and, beside that, a habitat dome for the miners'
# hands, so that all four join the outpost's network. The depot and the dome stand a row
# further down, below the outpost's dome and tidal generator, which reach a row below the
# rest of it. All four are placed in the mission's first days, at its first speed; the
# fastest speed then lets the colony grow, long enough for the mission to be won (in a few
# game months) before its end window is looked for, so that the window and the summary are
# seen at the first try. A request of the advisor's, which this mission may make at any
# time, is declined. The summary, then the mission's end window lead back to the main
# menu, which saves the profile with the mission completed.
route_mission2() {
  cat <<EOF
title
shot main-menu
click _mainmenu mainmenu_start
pause 0.5
new_profile Diver
complete_missions Diver ID_mis1
pause 0.3
click _missions button_x
pause 0.5
shot main-menu-again
click _mainmenu mainmenu_start
pause 0.5
shot profile-read
click _player player_ok
pause 0.5
shot missions
click _missions ID_mis2
pause 0.3
shot mission-chosen
click _missions start_mission
wait_log sm4
map_state missions/ID_mis2.msf
pause 2
shot outpost
build mc4 t8 28 28
build mc4 t8 28 30
shot miners
build mc0 t26 29 32
build mc1 t1 29 34
shot colony
click view gamespeed_4
click tools neutral
pause 5
shot growing
pause 7
wait_won Diver ID_mis2
pause 1
shot back-in-main-menu
check_won Diver ID_mis2 60
EOF
}
