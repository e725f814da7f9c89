/*
 * Moves a random cyclic run of sequence to the end of buffer, then shuffles the whole buffer,
 * earlier content included; an empty sequence returns before any number is drawn.
 */
#include <nkgeo/nest/randomcut.h>

#include <utility>

namespace nkalgorithm {

void cutRandomSegment(Xoroshiro128Plus& random, std::vector<std::int32_t>& sequence, std::vector<std::int32_t>& buffer)
{
    const std::size_t n = sequence.size();
    if (n == 0) {
        return;
    }
    const std::size_t r1 = static_cast<std::size_t>(random.next() % n);
    const std::size_t r2 = static_cast<std::size_t>(random.next() % n);
    const auto begin = sequence.begin();
    // The run goes from r1 through r2. With n = 5, draws 1 and 3 take places 1 to 3, while 3 and 1
    // wrap round and take 3, 4, 0, 1; r1 == r2 + 1 takes nothing.
    if (r1 <= r2 + 1) {
        buffer.insert(
            buffer.end(), begin + static_cast<std::ptrdiff_t>(r1), begin + static_cast<std::ptrdiff_t>(r2 + 1));
        sequence.erase(begin + static_cast<std::ptrdiff_t>(r1), begin + static_cast<std::ptrdiff_t>(r2 + 1));
    } else {
        buffer.insert(buffer.end(), begin + static_cast<std::ptrdiff_t>(r1), sequence.end());
        buffer.insert(buffer.end(), begin, begin + static_cast<std::ptrdiff_t>(r2 + 1));
        // The tail goes first, as erasing the head would shift the position r1 refers to.
        sequence.erase(begin + static_cast<std::ptrdiff_t>(r1), sequence.end());
        sequence.erase(sequence.begin(), sequence.begin() + static_cast<std::ptrdiff_t>(r2 + 1));
    }
    // Fisher-Yates over the whole buffer, positions drawn as next() modulo the range.
    for (std::size_t i = buffer.size(); i-- > 1;) {
        const std::size_t j = static_cast<std::size_t>(random.next() % (i + 1));
        std::swap(buffer[i], buffer[j]);
    }
}

} // namespace nkalgorithm
