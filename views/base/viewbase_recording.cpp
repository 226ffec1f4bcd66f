/*
 * Recording hooks of the view base: the margin that decides whether a frame
 * wanted by a recording session is still in the ring, the extra bytes that
 * files, sessions and frames carry in a recording, and which cameras can
 * record at all.
 */
#include "viewbase.h"

#include <string.h>

#include "zeloerr.h"

namespace {

/* Record sizes of a recording file, before alignment. */
const int32_t recsizes[] = { 112, 144, 88, 104, 32, 16, 24, 56, 56, 32, 248, 32, 0 };

/* Size of the buffer-processing record a session carries. */
const int32_t BUFPROC_RECORDBYTES = 216;

/* Models whose sessions cannot be recorded. */
const char *const norecording_models[] = { "K5006-", "K77262-", nullptr };

int32_t align_up(int32_t bytes, int32_t alignment)
{
	if (alignment <= 0 || bytes % alignment == 0)
		return bytes;
	return (bytes + alignment - 1) / alignment * alignment;
}

} // namespace

int viewbase::is_enable_recording_alignment()
{
	return 0;
}

void viewbase::reset_recording_margin()
{
	m_recmargin = 1;
	m_reclastdistance = 0;
}

int viewbase::check_recording_margin(int frames, int distance)
{
	if (distance < frames - m_recmargin) {
		reset_recording_margin();
		return 1;
	}
	// The writer fell behind: keep a wider distance from the newest frame
	// next time, growing with how fast the gap widens.
	if (distance >= m_reclastdistance) {
		if (m_reclastdistance != 0 && m_reclastdistance != distance)
			m_recmargin += distance - m_reclastdistance;
		else
			m_recmargin += 1;
		m_reclastdistance = distance;
	}
	if (m_recmargin > frames / 2)
		m_recmargin = frames / 2;
	return 0;
}

int viewbase::get_recording_sizeword(int word) const
{
	if (word < 0 || word > 12)
		return 0;
	if (word == 12)
		return m_recalignment;
	return align_up(recsizes[word], m_recalignment);
}

int viewbase::get_file_appended_datasize() const
{
	return get_recording_sizeword(1) + get_recording_sizeword(0);
}

int viewbase::get_session_appended_datasize(int bufproc, int recprops, int rectbytes, int views) const
{
	int bytes = 0;
	for (int w = 1; w <= 8; w++)
		bytes += get_recording_sizeword(w);
	bytes += get_recording_sizeword(10) + get_recording_sizeword(11);
	if (recprops > 0)
		bytes += 12 * recprops + 20;
	if (rectbytes > 0)
		bytes += rectbytes + 16;
	if (bufproc & 0x10)
		bytes += align_up(BUFPROC_RECORDBYTES, m_recalignment);
	if (views >= 2)
		bytes += 88 * (views - 1);
	return bytes;
}

int viewbase::get_session_appended_max_datasize(int views) const
{
	int bytes = 0;
	for (int w = 1; w <= 8; w++)
		bytes += get_recording_sizeword(w);
	bytes += get_recording_sizeword(10) + get_recording_sizeword(11);
	bytes += align_up(BUFPROC_RECORDBYTES, m_recalignment);
	if (views >= 2)
		bytes += 88 * (views - 1);
	return bytes;
}

int viewbase::get_frame_appended_datasize(int extra, int views) const
{
	return (extra + get_recording_sizeword(4) + 12) * (views < 2 ? 1 : views);
}

int viewbase::get_frame_appended_datasize_excep_zelofooter(int views) const
{
	return get_recording_sizeword(4) * (views < 2 ? 1 : views);
}

int viewbase::not_support_recording_cameramodel(const char *model) const
{
	if (model == nullptr)
		return 0;
	for (int i = 0; norecording_models[i] != nullptr; i++)
		if (strncmp(model, norecording_models[i], strlen(norecording_models[i])) == 0)
			return 1;
	return 0;
}

int viewbase::not_support_recording_cameramodel()
{
	return not_support_recording_cameramodel(m_idstr[IDSTR_MODEL]);
}
