# shellcheck shell=bash
# Sourced by tools/play-run, whose steps it uses.

# The sandbox: a colony built, saved, left, and loaded again by a second start of the game.
# A new profile, the sandbox chosen from the missions' screen and started; then, as in the
# first mission (its block, on the first flat site a save made at the start shows), a
# tidal generator, a desalinator and an electrolyser beside it and a habitat dome beyond
# them, touching, so that they join into one network. (Those saves, "start" and "block",
# are left beside the colony's own, which are named apart.)
# At the fastest speed the colony is saved from the tool bar's save window until colonists
# live in it; then its clock is stopped and it is saved once more over that file (its row
# of the load window found by its name). The tool bar's button leads back to the main
# menu, whose exit button closes the game. Started again, the game loads the saved colony
# from the main menu's load window, and that colony, saved under a second name, is checked
# to be the one saved.
route_sandbox() {
  cat <<EOF
title
shot main-menu
click _mainmenu mainmenu_start
pause 0.5
new_profile Keeper
pause 0.5
click _missions to_sandbox
pause 0.5
click _sandbox ID_san1
pause 0.3
shot sandbox-chosen
click _sandbox start_sandbox
wait_log RS9
pause 2
shot colony
$(block)
click view gamespeed_4
wait_settled reef
pause 1
shot colony-settled
click view gamespeed_0
pause 0.5
save_as reef
check_colony reef
shot saved
click tools back_main
pause 1
shot back-in-main-menu
click _mainmenu mainmenu_exit
wait_quit
restart
title
shot main-menu-again
click _mainmenu loadgame
pause 0.5
shot load-window
click_saved reef
pause 0.3
shot load-chosen
click load_save load
wait_log lg14
pause 2
shot loaded
save_as reef2
same_colony reef reef2
check_colony reef2
click tools back_main
pause 1
click _mainmenu mainmenu_exit
wait_quit
EOF
}
