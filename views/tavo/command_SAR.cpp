/*
 * The sub-array "SAR": offset, size and binning on the sensor's grid, and
 * whether the region-reset form must go out before a stacked region.
 */
#include "command.h"

#include "commandtext.h"
#include "zeloapi4.h"

// Keeps two regions as x, y, width, height and binning: m_camera for the one in effect and m_stack
// for the one waiting, with the pending flag choosing which is read. Both start as the whole 640 x
// 480 area at binning 1, so no reset is due yet.
cmd_SAR::cmd_SAR()
	: command(CMDTYPE_SAR, 0x30404, "SAR", ""), m_camera{0, 0, 640, 480, 1}, m_stack{0, 0, 640, 480, 1},
	  m_sensorwidth(640), m_sensorheight(480), m_hstep(8), m_vstep(8)
{
	remove_textbits(COMMAND_TEXT_SAR_RESETDUE);
	set_timeout(3500);
}

int cmd_SAR::get_reply_text(char *buffer, int size) const
{
	int32_t x, y, w, h, bin;
	get_value(x, y, w, h, bin);
	return get_submit_text(buffer, size, x, y, w, h, bin);
}

int cmd_SAR::get_defaultsetting_text(char *buffer, int size) const
{
	return get_submit_text(buffer, size, 0, 0, m_sensorwidth, m_sensorheight, 1);
}

int cmd_SAR::interpret_response(const char *reply, int length)
{
	return command::interpret_response(reply, length);
}

// Answers 1 only for a pending region that differs from m_camera, so set_stackvalue has to come
// first. When all five numbers match, the pending flag is dropped, as there is nothing left to
// send.
int cmd_SAR::check_submit(int x, int y, int w, int h, int bin)
{
	if (!is_pending())
		return 0;
	if (x != m_camera[0] || y != m_camera[1] || w != m_camera[2] || h != m_camera[3] || bin != m_camera[4])
		return 1;
	remove_exchange(COMMAND_EXCHANGE_PENDING);
	return 0;
}

int cmd_SAR::get_submit_text(char *buffer, int size, int x, int y, int w, int h, int bin) const
{
	commandtext t(buffer, size);
	t.put("%s %d,%d,%d,%d,%d%s", m_mnemonic, x, y, w, h, bin, m_suffix);
	return t.result();
}

int cmd_SAR::get_value(int32_t &x, int32_t &y, int32_t &w, int32_t &h, int32_t &bin) const
{
	const int32_t *v = is_pending() ? m_stack : m_camera;
	x = v[0];
	y = v[1];
	w = v[2];
	h = v[3];
	bin = v[4];
	return 1;
}

void cmd_SAR::set_value(int x, int y, int w, int h, int bin)
{
	m_camera[0] = x;
	m_camera[1] = y;
	m_camera[2] = w;
	m_camera[3] = h;
	m_camera[4] = bin;
	remove_exchange(COMMAND_EXCHANGE_PENDING);
}

void cmd_SAR::set_stackvalue(int x, int y, int w, int h, int bin)
{
	m_stack[0] = x;
	m_stack[1] = y;
	m_stack[2] = w;
	m_stack[3] = h;
	m_stack[4] = bin;
	add_exchange(COMMAND_EXCHANGE_PENDING);
	// The camera takes a new region directly when it is the full sensor, or
	// when it keeps the binning and covers the region in effect; otherwise
	// the region is reset first.
	bool full = x == 0 && y == 0 && w == m_sensorwidth && h == m_sensorheight;
	// With 512,512,1024,1024 in effect, 256,256,1536,1536 at the same binning covers it: 256 +
	// 1536 = 1792 is not below 512 + 1024 = 1536. Moving x to 768 fails the left edge test and
	// makes a reset due. The sums are 64-bit so that large values cannot overflow.
	bool covers = bin == m_camera[4] && x <= m_camera[0] && y <= m_camera[1] &&
		      (int64_t)x + w >= (int64_t)m_camera[0] + m_camera[2] &&
		      (int64_t)y + h >= (int64_t)m_camera[1] + m_camera[3];
	if (full || covers)
		remove_textbits(COMMAND_TEXT_SAR_RESETDUE);
	else
		add_textbits(COMMAND_TEXT_SAR_RESETDUE);
	// Each stacked region starts its own reset cycle; a mark left from the previous one would
	// suppress the reset this region needs.
	remove_textbits(COMMAND_TEXT_SAR_RESETSENT);
}

int cmd_SAR::get_binning() const
{
	return is_pending() ? m_stack[4] : m_camera[4];
}

void cmd_SAR::support()
{
	add_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE);
}

// Changes the limits only and leaves both regions as they are. Call it before set_stackvalue,
// whose full-sensor test uses these sizes.
void cmd_SAR::set_sensor(int width, int height, int hstep, int vstep)
{
	m_sensorwidth = width;
	m_sensorheight = height;
	m_hstep = hstep;
	m_vstep = vstep;
}

int cmd_SAR::is_support(int x, int y, int w, int h, int bin) const
{
	// A step of 0 or less means no grid, which also keeps the remainder from dividing by zero.
	// With step 8, 16 passes and 12 does not.
	auto on_grid = [](int v, int step) { return step > 0 ? v % step == 0 : true; };
	if (x < 0 || x >= m_sensorwidth || !on_grid(x, m_hstep))
		return 0;
	if (y < 0 || y >= m_sensorheight || !on_grid(y, m_vstep))
		return 0;
	if (w <= 0 || w > m_sensorwidth || !on_grid(w, m_hstep))
		return 0;
	if (h <= 0 || h > m_sensorheight || !on_grid(h, m_vstep))
		return 0;
	return bin == 1 || bin == 2 || bin == 4 || bin == 8 || bin == 16 || bin == 32;
}

// True from the set_stackvalue that made the reset due until sent_SAR_R records it, so one stacked
// region asks for one reset.
int cmd_SAR::is_need_submit_SAR_R() const
{
	return (m_textbits & COMMAND_TEXT_SAR_RESETDUE) && !(m_textbits & COMMAND_TEXT_SAR_RESETSENT);
}

void cmd_SAR::sent_SAR_R()
{
	add_textbits(COMMAND_TEXT_SAR_RESETSENT);
}
