// Alerts as the user reads them since every connection and statement alert
// says why: the program's own lines first, exactly, then one line with the
// driver's reason under them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// Succeeds when there are as many `alerts` as `heads` and each alert is its
// head, a line break (none when the head ends in one), and one non-empty
// line of reason without the driver manager's bracketed origin, holding
// `reasonHolds` when that is given.
inline ::testing::AssertionResult alertsSayWhy(const std::vector<std::string>& alerts,
                                               const std::vector<std::string>& heads,
                                               const std::string& reasonHolds = "") {
    if (alerts.size() != heads.size()) {
        auto failure = ::testing::AssertionFailure()
                       << alerts.size() << " alerts where " << heads.size() << " were expected:";
        for (const std::string& alert : alerts)
            failure << "\n  \"" << alert << "\"";
        return failure;
    }
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        const std::string& head = heads[i];
        const std::string lead = head + (!head.empty() && head.back() == '\n' ? "" : "\n");
        const std::string& alert = alerts[i];
        if (alert.compare(0, lead.size(), lead) != 0)
            return ::testing::AssertionFailure() << "alert " << i << " is \"" << alert
                                                 << "\", not \"" << head << "\" and a reason";
        const std::string reason = alert.substr(lead.size());
        if (reason.empty() || reason.find('\n') != std::string::npos || reason[0] == '[')
            return ::testing::AssertionFailure()
                   << "alert " << i << " has no one-line reason under \"" << head << "\": \""
                   << reason << "\"";
        if (!reasonHolds.empty() && reason.find(reasonHolds) == std::string::npos)
            return ::testing::AssertionFailure() << "the reason of alert " << i << ", \"" << reason
                                                 << "\", does not hold \"" << reasonHolds << "\"";
    }
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
