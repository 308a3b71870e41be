// The colony's loans: three slots of taken loans and the offer the player edits (slot 3),
// in ColonyState.loanTable. A loan pays its amount into the funds at once and is repaid,
// with its interest, in equal monthly instalments, or paid back early at any time.
#pragma once

#include <cstdint>

constexpr std::int32_t kTakenLoanSlots = 3;
constexpr std::int32_t kOfferSlot = 3;
constexpr float kLoanOfferStep = 10000.0f;  // the loan buttons' step
constexpr float kLeastLoanOffer = 10000.0f;

// The offer taken into the lowest free slot: its amount into the funds, to be repaid as
// amount x (1 + months x yearly rate / 12) over the offer's months, due that many 30-day
// months from today. Nothing when all three slots are taken, or when the offer's months
// are not above 0 (no instalment could be made of them).
void AcceptLoanOffer();
// A taken loan paid back early: what remains of it without the interest the offer's terms
// would add, when the funds cover that; the slot becomes free. Nothing otherwise, or for
// a slot other than 0 to 2.
void PayBackLoan(std::int32_t slot);
// The offer's amount moved by `step`, then held between 10000 and the offer's limit.
void ChangeLoanOffer(float step);

// The month's instalments of the taken loans, which the monthly expenses pay, and then
// the loans advanced by them: a loan with less than 1 left to repay is closed.
float LoanInstalments();
void AdvanceLoans();
