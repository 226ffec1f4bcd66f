/*
 * viewvexor2coax: the image information of the CoaXPress camera (the
 * USB view's, but its frames carry no footer: the footer format is NONE),
 * the blocks of a zigzag sensor's line, and its trigger code, written
 * from the properties' current values.
 */
#include "viewvexor2coax.h"

#include "myIIDC2.h"
#include "property.h"
#include "streamtype.h"
#include "vexor2props.h"
#include "zeloapi4.h"

using namespace vexor2props;

namespace {

// Read-only, described by the stream.
constexpr int ATTR_INFO = 0x14000;
// Read-only, a word of the data stream.
constexpr int ATTR_STREAM = 0x210000;
// The first block's elements, and the further blocks'.
constexpr int ATTR2_FIRSTBLOCK = 0x8000000;
constexpr int ATTR2_NEXTBLOCK = 0x4000000;
// The element properties of block 0 (block i: + 16 x i).
enum : int {
	BLOCK_FIRSTBYTES = 0x4E1000,
	BLOCK_XPOS = 0x4E2000,
	BLOCK_YPOS = 0x4E3000,
	BLOCK_XSIZE = 0x4E4000,
	BLOCK_YSIZE = 0x4E5000,
};

} // namespace

int viewvexor2coax::update_properties_imageinformation(int values, int capabilities)
{
	const int r = viewvexor2usb::update_properties_imageinformation(values, capabilities);
	zelo_property *footer = vexor2_property(ZELO_IDPROP_IMAGEFOOTERFORMAT);
	if (!is_full_update() || footer == nullptr)
		return r;
	unsigned int mask = 0;
	if (capabilities && m_iidc2->getsupportfooterformat(mask)) {
		array_long list;
		if (mask & 0x1)
			list.append(1);
		footer->reset_support();
		footer->set_attribute(ATTR_INFO);
		footer->support_modearray(list);
	}
	if (values && readable(footer))
		update_property_value(footer, 0, 1);
	update_imageblocks(values, capabilities);
	return r;
}

/*
 * The blocks of a sensor line (a zigzag sensor sends its line as blocks
 * side by side): where each block's pixels start in a line of the frame
 * and where they lie on the sensor, from the block table read at open.
 */

void viewvexor2coax::update_imageblocks(int values, int capabilities)
{
	const int n = m_zigzagcount < ZIGZAG_BLOCKS ? m_zigzagcount : ZIGZAG_BLOCKS;
	if (n < 1 || m_iidc2 == nullptr || !m_iidc2->is_support_zigzagsensorconfigufationselector())
		return;
	const int wb = m_zigzagwidth, hc = m_sensor_height, t = n * wb;
	streamtype st;
	get_cameraoutput_type(st, 0);
	const int bits = st.bits();
	const int bb = bits > 8 ? 2 : 1;
	const bool full = is_full_update() != 0;
	if (capabilities && full) {
		zelo_property *count = vexor2_property(ZELO_IDPROP_NUMBEROFIMAGEBLOCK);
		if (count != nullptr) {
			count->set_attribute(ATTR_STREAM);
			count->support_range(n, n, 0);
			count->set_valuedefault(n);
		}
		for (int i = 0; i < n; i++) {
			const struct {
				int id, min, max, def;
			} rows[] = {
				{ BLOCK_FIRSTBYTES, 0, (t - 1) * bb, i * wb * bb },
				{ BLOCK_XPOS, 0, t - 1, 0 },
				{ BLOCK_YPOS, 0, t - 1, 0 },
				{ BLOCK_XSIZE, 1, t, wb },
				{ BLOCK_YSIZE, 1, hc, hc },
			};
			for (const auto &row : rows) {
				zelo_property *p = vexor2_property(row.id + 16 * i);
				if (p == nullptr)
					continue;
				p->set_attribute(ATTR_STREAM);
				p->set_attribute2(i == 0 ? ATTR2_FIRSTBLOCK : ATTR2_NEXTBLOCK, 0);
				p->support_range(row.min, row.max, 1);
				p->set_valuedefault(row.def);
			}
		}
	}
	if (!values)
		return;
	unsigned int camh = 1, camv = 1;
	if (!m_iidc2->getbinning(camh, camv) || camh == 0 || camv == 0)
		camh = camv = 1;
	const int h = (int)camh, v = (int)camv;
	// The table has rows for binning 1 and 2.
	const int rh = h >= 2 ? 1 : 0, rv = v >= 2 ? 1 : 0;
	const bool aligned = property_value(ZELO_IDPROP_OUTPUTDATAOPERATION, 1) == 2;
	const int pixelbytes = (bits + 7) / 8;
	if (full)
		update_property_value(vexor2_property(ZELO_IDPROP_NUMBEROFIMAGEBLOCK), 0, n);
	int x = m_blocks[rh][BLOCK_OFFSETX][0];
	long long offset = 0;
	for (int i = 0; i < n; i++) {
		const auto set = [&](int id, double value) {
			zelo_property *p = vexor2_property(id + 16 * i);
			if (p != nullptr)
				update_property_value(p, 0, value);
		};
		set(BLOCK_FIRSTBYTES, (double)offset);
		if (full) {
			x -= h * m_blocks[rh][BLOCK_OFFSETX][i];
			set(BLOCK_XPOS, x);
			set(BLOCK_YPOS, (double)v * m_blocks[rv][BLOCK_POSITIONY][i]);
			set(BLOCK_XSIZE, wb);
			set(BLOCK_YSIZE, hc);
			x += wb;
		} else {
			set(BLOCK_YPOS, m_blocks[rv][BLOCK_POSITIONY][i]);
		}
		const int width = aligned ? m_blocks[rh][BLOCK_SIZEX][i] : wb / h;
		offset += (long long)width * pixelbytes;
	}
}

int viewvexor2coax::set_triggermode_to_iidc2reg()
{
	return write_triggercode((int)property_value(ZELO_IDPROP_TRIGGERSOURCE, 0),
				 (int)property_value(ZELO_IDPROP_TRIGGERMODE, 0),
				 (int)property_value(ZELO_IDPROP_TRIGGERACTIVE, 0));
}

bool viewvexor2coax::refreshes_triggerenable(bool capability)
{
	if (!capability || is_full_update())
		return true;
	zelo_property *mode = vexor2_property(ZELO_IDPROP_SENSORMODE);
	return mode != nullptr && mode->is_support(1);
}
