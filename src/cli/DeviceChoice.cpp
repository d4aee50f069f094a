/*
 * Picks one device from a list by the text a user typed. ChooseDevice() tries a row of tests from
 * strict to loose, and the first test that fits anything decides: one fit is the answer, several
 * are an error. The outcome is a position in the candidate list, or -1 with a message that lists
 * the devices to choose from.
 */
#include "cli/DeviceChoice.h"

#include <functional>

namespace pinkeys {
namespace {

// The results are positions in `candidates`, which need not equal a candidate's own `index`.
std::vector<int> Matching(const std::vector<DeviceCandidate>& candidates,
                          const std::function<bool(const DeviceCandidate&)>& fits) {
    std::vector<int> found;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (fits(candidates[i]))
            found.push_back(static_cast<int>(i));
    }
    return found;
}

QString Describe(const DeviceCandidate& candidate) {
    QString line = QStringLiteral("  %1  %2").arg(candidate.index).arg(
        candidate.serial.isEmpty() ? QStringLiteral("(no serial)") : candidate.serial);
    if (!candidate.alias.isEmpty())
        line += QStringLiteral("  \"%1\"").arg(candidate.alias);
    return line + QStringLiteral("  ") + candidate.node;
}

DeviceChoice Ambiguous(const QString& wanted, const std::vector<DeviceCandidate>& candidates,
                       const std::vector<int>& found) {
    std::vector<DeviceCandidate> fitting;
    for (int i : found)
        fitting.push_back(candidates[static_cast<std::size_t>(i)]);
    return {-1, QStringLiteral("'%1' fits more than one device; name one by its index:\n%2")
                    .arg(wanted, DescribeCandidates(fitting))};
}

} // namespace

QString DescribeCandidates(const std::vector<DeviceCandidate>& candidates) {
    QStringList lines;
    for (const DeviceCandidate& candidate : candidates)
        lines << Describe(candidate);
    return lines.join(QLatin1Char('\n'));
}

DeviceChoice ChooseDevice(const QString& wanted, const std::vector<DeviceCandidate>& candidates, int current) {
    if (candidates.empty())
        return {-1, QStringLiteral("no device is connected")};
    if (wanted.isEmpty()) {
        if (candidates.size() == 1)
            return {0, {}};
        // `current` may be -1 or lie beyond the list; it is then ignored and the user has to name
        // a device.
        if (current >= 0 && current < static_cast<int>(candidates.size()))
            return {current, {}};
        return {-1, QStringLiteral("more than one device is connected; name one:\n%1")
                        .arg(DescribeCandidates(candidates))};
    }
    // The order lets an exact name win over a partial one: with serials "AB1" and "AB12", the text
    // "AB1" fits one device in the first step, though the last step would find both.
    const std::function<bool(const DeviceCandidate&)> steps[] = {
        [&wanted](const DeviceCandidate& c) { return !c.serial.isEmpty() && c.serial == wanted; },
        [&wanted](const DeviceCandidate& c) {
            return !c.alias.isEmpty() && c.alias.compare(wanted, Qt::CaseInsensitive) == 0;
        },
        [&wanted](const DeviceCandidate& c) {
            bool number = false;
            const int index = wanted.toInt(&number);
            // toInt() accepts a leading plus, so "+3" is turned away here explicitly.
            return number && !wanted.startsWith(QLatin1Char('+')) && index == c.index;
        },
        [&wanted](const DeviceCandidate& c) {
            return c.serial.contains(wanted, Qt::CaseInsensitive) || c.alias.contains(wanted, Qt::CaseInsensitive) ||
                   c.node.contains(wanted, Qt::CaseInsensitive);
        },
    };
    // A number names an index and nothing else: "3" is not a part of "/dev/hidraw3".
    bool number = false;
    wanted.toInt(&number);
    // For a number the last of the four steps, the partial match, is left out. A serial made of
    // digits is still found by the first step, which comes before the index.
    const std::size_t stepCount = number ? std::size(steps) - 1 : std::size(steps);
    for (std::size_t step = 0; step < stepCount; ++step) {
        const std::vector<int> found = Matching(candidates, steps[step]);
        if (found.size() == 1)
            return {found.front(), {}};
        // Several fits end the search, since going on to a looser step could pick a device that
        // the stricter one did not mean.
        if (found.size() > 1)
            return Ambiguous(wanted, candidates, found);
    }
    return {-1, QStringLiteral("no device '%1'; the devices are:\n%2").arg(wanted, DescribeCandidates(candidates))};
}

} // namespace pinkeys
