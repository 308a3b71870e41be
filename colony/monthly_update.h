// The colony's month: the monthly update the colony clock runs at every month rollover.
#pragma once

// In order: the month's production into the store; the effective ratings from their base
// values, their percent parts and the expense factors (with the transport rates of the
// last expense count); tourists, prisoners and prison places with a random factor of 1 to
// 1.09; the weapons made (a stock of at most 10 000 000); the expenses; the incomes of
// colonists, tourism and the prison, paid into the funds (the mining, manufacturing and
// military items begin the month at 0); the expenses with the loan instalments paid from
// them; the stock sold when automatic selling is on, and the new prices; the loans
// advanced; the category totals; the scenery's variants by their prerequisites.
void MonthlyUpdate();
