/*
 * View base: the stamp targets the application attaches through the device.
 * Each delivered frame's time stamp and frame stamp go to every target kept,
 * at the frame's position modulo the target's count.
 */
#include "viewbase.h"

#include "zeloerr.h"

namespace {

// Copies the list of pointers, so the caller's list may go after the call, but the targets must
// live until released. Null entries are accepted and skipped on delivery. A refused call leaves
// the earlier list in place.
template <typename T>
int keep_pointers(std::vector<T *> &kept, T **targets, int count)
{
	if (targets == nullptr || count <= 0)
		return ZELOERR_INVALIDPARAM;
	kept.assign(targets, targets + count);
	return 1;
}

// Keeps the caller's array itself without copying, so it must stay valid until released or
// replaced. Refusing counts below 1 keeps the later modulo from dividing by zero.
template <typename T>
int keep_array(T *&kept, int32_t &keptcount, T *array, int count)
{
	if (array == nullptr || count <= 0)
		return ZELOERR_INVALIDPARAM;
	kept = array;
	keptcount = count;
	return 1;
}

} // namespace

int viewbase::attach_timestamp(ZELO_TIMESTAMP **targets, int count)
{
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	return keep_pointers(m_user_timestamps, targets, count);
}

int viewbase::attach_primary_timestamp(ZELO_TIMESTAMP *array, int count)
{
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	return keep_array(m_primary_timestamps, m_primary_timestamp_count, array, count);
}

int viewbase::attach_framestamp(int32_t **targets, int count)
{
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	return keep_pointers(m_user_framestamps, targets, count);
}

int viewbase::attach_primary_framestamp(int32_t *array, int count)
{
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	return keep_array(m_primary_framestamps, m_primary_framestamp_count, array, count);
}

// The two flags release independently. Deliveries write under the same lock, so once this returns
// no stamp is being written to the released targets and the application may free them.
int viewbase::release_timestamp(int user, int primary)
{
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	if (user)
		m_user_timestamps.clear();
	if (primary) {
		m_primary_timestamps = nullptr;
		m_primary_timestamp_count = 0;
	}
	return 1;
}

int viewbase::release_framestamp(int user, int primary)
{
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	if (user)
		m_user_framestamps.clear();
	if (primary) {
		m_primary_framestamps = nullptr;
		m_primary_framestamp_count = 0;
	}
	return 1;
}

// Negative indexes are dropped before the modulo. Both kinds of target are served when both are
// attached.
void viewbase::set_timestamp_to_attachbuf(int index, ZELO_TIMESTAMP ts)
{
	if (index < 0)
		return;
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	if (!m_user_timestamps.empty()) {
		// Frame 7 with 3 targets goes to target 1.
		ZELO_TIMESTAMP *target = m_user_timestamps[(size_t)index % m_user_timestamps.size()];
		if (target != nullptr)
			*target = ts;
	}
	if (m_primary_timestamps != nullptr)
		m_primary_timestamps[index % m_primary_timestamp_count] = ts;
}

void viewbase::set_framestamp_to_attachbuf(int index, int stamp)
{
	if (index < 0)
		return;
	std::lock_guard<std::mutex> lock(m_stamptargetlock);
	if (!m_user_framestamps.empty()) {
		int32_t *target = m_user_framestamps[(size_t)index % m_user_framestamps.size()];
		if (target != nullptr)
			*target = stamp;
	}
	// The pointer and its count change together under the lock, so they belong to the same
	// attachment here.
	if (m_primary_framestamps != nullptr)
		m_primary_framestamps[index % m_primary_framestamp_count] = stamp;
}
