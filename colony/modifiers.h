// Modifiers applied to their targets: one named effect with an amount (absolute, or a
// percentage applied as value x 0.01), from a building at its activation, a research, a
// leader skill or a message answer.
#pragma once

#include "gamedata/data_tables.h"

// Applies the modifier with the sign +1 (apply) or -1 (take back). A name matches a word
// when it is the word or the word after a leading "_"; every match is applied in turn:
// - "<resource>_price", "<resource>_extraction" and "<weapon>_production" (the names
//   without regard to case; target -1 only): the resource's price or extraction part or
//   the weapon's production part;
// - "Cost", "Build_time", "Service_life": the part of every building type (target -1) or
//   of the type with that [ID], then its current value (never below 0);
// - "Tourists", "Prisoners", "Maxprisoners" (target -1): their base or percent part;
// - "Morale", "Attraction", "Environment" (target -1): the base rating or its percent;
// - "Storage" (any target, absolute or percent alike): the storage capacity by the
//   value's whole part;
// - "Funds" (target -1): the funds, or their percentage (which -1 does not take back).
// "People", "Electricity", "Water", "Oxygen" act only through a building's activation,
// a resource's own name only through production; other names do nothing.
void ApplyModifier(const Modifier& modifier, float sign);
// The same with the sign +1: message answers, leader skills and research.
void ApplyModifierGlobal(const Modifier& modifier);

// Whether a modifier's name is `word` or "_" + `word`, with exact case.
bool ModifierNameIs(const char* name, const char* word);
