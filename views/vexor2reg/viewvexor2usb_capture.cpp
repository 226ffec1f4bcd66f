/*
 * viewvexor2usb: what the USB view tells the grabber and the register map
 * around a capture. The USB3 grabber itself writes the acquisition
 * registers; the view hands it the precapture word and only records in
 * the register map which acquisition command is in use.
 */
#include "viewvexor2usb.h"

#include "grabbase3.h"
#include "myIIDC2.h"
#include "streamtype.h"
#include "vexor2regmodels.h"
#include "zeloapi4.h"

int32_t vexor2usb_precaptureword(int frames, uint32_t flags, uint32_t flags2)
{
	int32_t word = 0;
	if (frames >= 0)
		word |= 0x100;
	if (flags & VEXOR2USB_FLAG_BUFFEREDACQ)
		word |= 0x2;
	if (flags2 & VEXOR2USB_FLAG2_RESTARTRECOVERY)
		word |= 0x1000;
	return word;
}

unsigned int vexor2_acquisitioncommand(int32_t precapture)
{
	const int low = precapture & 0xFF;
	return low == 1 ? 9 : low == 2 ? 10 : 8;
}

uint32_t vexor2_streamkind(int format, bool container16)
{
	switch (format) {
	case 0:
		return 0;
	case 1:
		return 0x8;
	case 2:
		return container16 ? 0x310 : 0x30C;
	case 3:
		return container16 ? 0x210 : 0x320C;
	case 5:
		return 0x30E;
	default:
		return 0x310;
	}
}

int viewvexor2usb::cached_pixelformat()
{
	if (m_pixelformat > 0)
		return m_pixelformat;
	unsigned int code = 4;
	if (m_iidc2 == nullptr || !m_iidc2->getpixelformat(code))
		code = 4;
	return (int)code;
}

int viewvexor2usb::on_update_properties()
{
	if ((is_full_update() || (get_groupupdate(0) & VEXOR2_GROUP_IMAGEINFORMATION)) && !is_busy()) {
		unsigned int code = 0;
		m_pixelformat = m_iidc2 != nullptr && m_iidc2->getpixelformat(code) ? (int32_t)code : 0;
		get_footerbytes();
	}
	return viewvexor2iidc2::on_update_properties();
}

int viewvexor2usb::on_prepare_captureex(int &frames)
{
	m_footercounter = 0;
	const int32_t word = vexor2usb_precaptureword(frames, m_flags, m_flags2);
	const int r = m_grabber->iidc_precapture(word);
	if (r < 0)
		return r;
	m_precapture = word;
	return viewvexor2iidc2::on_prepare_captureex(frames);
}

int viewvexor2usb::on_start_capture(int frames)
{
	const int calibration = start_calibration();
	if (calibration < 0)
		return calibration;
	const int r = viewvexor2iidc2::on_start_capture(frames);
	if (r < 0)
		return r;
	// Recorded only: the grabber starts the camera.
	if (!m_iidc2->acquisitioncommand(vexor2_acquisitioncommand(m_precapture), 1))
		return ZELOERR_FAILWRITECAMERA;
	return r;
}

int viewvexor2usb::idle()
{
	const int r = viewvexor2iidc2::idle();
	if (r < 0)
		return r;
	// The grabber stops the camera; the map records the stop.
	m_iidc2->acquisitioncommand(2, 1);
	return 1;
}

int viewvexor2usb::get_cameraoutput_type(streamtype &st, int)
{
	st = streamtype((streamtype_value)vexor2_streamkind(cached_pixelformat(), false));
	return 1;
}
