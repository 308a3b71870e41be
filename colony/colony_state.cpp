/*
 * Defines the colony's two shared state objects and manages the heap table of loans, replaced as a
 * whole on each reset.
 */
#include "colony/colony_state.h"

#include <new>

ColonyFiguresState ColonyState;
ColonyClockState ColonyClock;

LoanSlot FreeLoanSlot() { return LoanSlot{50000.0f, 0.12f, 200000.0f, 0.0f, 0.0f, 0.0f, 60.0f, 0}; }

void FreeLoanTable() {
  delete ColonyState.loanTable;
  ColonyState.loanTable = nullptr;
}

void ResetLoanTable() {
  FreeLoanTable();
  ColonyState.loanTable = new (std::nothrow) LoanTable;
  // The table stays null here, so its readers must test the pointer.
  if (ColonyState.loanTable == nullptr) return;
  for (LoanSlot& slot : ColonyState.loanTable->slots) slot = FreeLoanSlot();
}
