// Camera footers as the views decode them. The first byte picks the view
// and the footer layout, the next four the camera's FOOTER SIZE word, the
// next the number of footer records; the rest fills the records as the
// grabber would, frame after frame, and each record is decoded into the
// stamp ring as the frame's end arrives. A footer size or record count
// from the camera must never make the view touch memory outside its
// records or reserve memory without bound. The line-scan view's decoder
// reads the same bytes as records of every length.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "camera_regparam.h"
#include "grabimpl.h"
#include "timestamp.h"
#include "viewiidc2.h"
#include "viewiidc2usb.h"
#include "viewvexor2usb.h"

namespace {

// A grabber without a camera: every register transfer fails, so the
// views' register maps are empty.
class nocamera : public grabimpl
{
public:
	int get_allocated_framecount() override { return m_framecount; }
	int iidc2_getregister(uint64_t, uint32_t *, uint32_t, int, int) override { return (int32_t)0x83001002; }
	int iidc2_setregister(uint64_t, uint32_t *, uint32_t, int, int) override { return (int32_t)0x83001002; }
};

template <class VIEW>
class footerview : public VIEW
{
public:
	footerview(grabbase3 *grabber)
	{
		this->initialize(grabber, nullptr);
		CAMERA_REGPARAM record;
		clear_camera_regparam(record);
		this->initialize_iidc2(record);
	}

	// The records as buffer attachment makes them for a camera footer of
	// `bytes`, `count` frames; the grabber fills each record's `bytes`.
	void run(uint32_t bytes, int count, int format, const uint8_t *data, size_t size)
	{
		this->m_footerbytes = bytes;
		this->m_footerformat = format;
		this->m_footerstamptype = format == 31 && this->m_usbview ? 6 : 3;
		if (this->alloc_internalstamparray(count) < 0)
			return;
		this->m_timestamp->set_stamptype((unsigned)this->m_footerstamptype);
		this->m_timestamp->set_base_stamp();
		if (this->attach_footerarray(count) >= 0 && this->m_footercount > 0) {
			const size_t record = (size_t)this->m_footerinuse;
			for (int frame = 0; size > 0 && frame < 4 * count; frame++) {
				uint8_t *r = static_cast<uint8_t *>(this->get_footer_pointer(this->m_footercounter));
				const size_t n = size < record ? size : record;
				if (r != nullptr && n > 0)
					memcpy(r, data, n);
				data += n;
				size -= n;
				STAMPINFO info = {};
				this->get_iidcusb3_stampinfo(info, frame);
				this->on_vvalidend(frame);
				uint8_t option[sizeof(STAMPINFO)];
				this->get_multilock_optiondata(frame, option, (int)sizeof(option));
				VIEWGRAB_MULTILOCKINFO lock = {};
				this->interpret_optiondata(option, &lock);
				if (n == 0)
					break;
			}
		}
		this->release_footerarray();
		this->release_internalstamparray();
	}
};

uint32_t be32(const uint8_t *p)
{
	return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static nocamera *grabber = new nocamera;
	static footerview<viewiidc2> *generic = new footerview<viewiidc2>(grabber);
	static footerview<viewiidc2usb> *usb = new footerview<viewiidc2usb>(grabber);
	if (size < 6)
		return 0;
	static const int formats[] = { 1, 3, 30, 31 };
	const int format = formats[data[0] & 3];
	const uint32_t bytes = be32(data + 1);
	const int count = 1 + data[5] % 16;
	if (data[0] & 4)
		usb->run(bytes, count, format, data + 6, size - 6);
	else
		generic->run(bytes, count, format, data + 6, size - 6);

	// The line-scan view's decoder over records of every length.
	for (size_t len = 0; len <= size - 6 && len <= 32; len++) {
		VEXOR2STAMPINFO info = {};
		vexor2_decodefooter(data + 6, (int)len, format == 30 ? 3 : format, info);
	}
	return 0;
}
