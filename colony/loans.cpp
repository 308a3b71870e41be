/*
 * Moves money between the colony's funds and the loan table that hangs off ColonyState. The player
 * edits the offer slot, accepting it copies its terms into a free taken slot and credits the
 * funds, and paying back debits them and frees the slot. For the monthly run, LoanInstalments has
 * to be read before AdvanceLoans, because a loan that closes there loses its instalment. Without a
 * table nothing happens and the instalments are 0.
 */
#include "colony/loans.h"

#include <algorithm>

#include "colony/colony_state.h"
#include "colony/economy.h"

namespace {

constexpr float kDaysPerMonth = 30.0f;

// The repayment of an amount over `months` at a yearly rate: the amount and its interest.
float InterestFactor(float months, float rate) { return 1.0f + months * rate / 12.0f; }

}  // namespace

void AcceptLoanOffer() {
  LoanTable* table = ColonyState.loanTable;
  if (table == nullptr) return;
  // The test below is written as a negated comparison so that a NaN is turned away along with zero
  // and negative months.
  const LoanSlot& offer = table->slots[kOfferSlot];
  // Months from a saved game may be anything; an instalment needs a number of them.
  if (!(offer.months > 0.0f)) return;
  for (std::int32_t i = 0; i < kTakenLoanSlots; ++i) {
    LoanSlot& slot = table->slots[i];
    if (slot.active != 0) continue;
    slot.active = 1;
    slot.amount = offer.amount;
    slot.rate = offer.rate;
    // For example, 10000 over 12 months at 0.12 a year gives a factor of 1.12, so 11200 to repay
    // in instalments of about 933.33, due 360 days from now.
    slot.remaining = FiniteFigure(offer.amount * InterestFactor(offer.months, offer.rate));
    slot.dueDay = FiniteFigure(ColonyState.day + offer.months * kDaysPerMonth);
    slot.months = offer.months;
    slot.instalment = FiniteFigure(slot.remaining / slot.months);
    ColonyState.funds = FiniteFigure(ColonyState.funds + offer.amount);
    return;
  }
}

void PayBackLoan(std::int32_t index) {
  LoanTable* table = ColonyState.loanTable;
  if (table == nullptr || index < 0 || index >= kTakenLoanSlots) return;
  LoanSlot& slot = table->slots[index];
  const LoanSlot& offer = table->slots[kOfferSlot];
  if (slot.active == 0) return;
  // Terms that would turn the payoff negative or endless (a saved game's) take off no
  // interest at all.
  const float factor = InterestFactor(offer.months, offer.rate);
  // With offer terms of 12 months at 0.1 the factor is 1.1, so 11000 remaining costs 10000.
  const float payoff = factor > 0.0f ? FiniteFigure(slot.remaining / factor) : slot.remaining;
  if (!(payoff <= ColonyState.funds)) return;
  ColonyState.funds = FiniteFigure(ColonyState.funds - payoff);
  slot = FreeLoanSlot();
}

void ChangeLoanOffer(float step) {
  LoanTable* table = ColonyState.loanTable;
  if (table == nullptr) return;
  LoanSlot& offer = table->slots[kOfferSlot];
  // The floor is applied last, so it wins over a limit below 10000.
  offer.amount = std::max(std::min(FiniteFigure(offer.amount + step), offer.limit), kLeastLoanOffer);
}

float LoanInstalments() {
  const LoanTable* table = ColonyState.loanTable;
  if (table == nullptr) return 0.0f;
  float sum = 0.0f;
  // Free slots are summed too, which relies on their instalment being zero.
  for (std::int32_t i = 0; i < kTakenLoanSlots; ++i) sum += table->slots[i].instalment;
  return FiniteFigure(sum);
}

void AdvanceLoans() {
  LoanTable* table = ColonyState.loanTable;
  if (table == nullptr) return;
  for (std::int32_t i = 0; i < kTakenLoanSlots; ++i) {
    LoanSlot& slot = table->slots[i];
    if (slot.active == 0) continue;
    slot.remaining = FiniteFigure(slot.remaining - slot.instalment);
    // Division into instalments leaves rounding remainders, so less than 1 counts as repaid.
    if (slot.remaining < 1.0f) {
      slot.remaining = 0.0f;
      slot.active = 0;
      slot.instalment = 0.0f;
      slot.amount = 0.0f;
      slot.dueDay = 0.0f;
    }
  }
}
