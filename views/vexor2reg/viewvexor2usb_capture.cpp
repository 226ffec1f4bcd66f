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
	const int r = viewvexor2iidc2::on_start_capture(frames);
	if (r < 0)
		return r;
	const int low = m_precapture & 0xFF;
	const unsigned int command = low == 1 ? 9 : low == 2 ? 10 : 8;
	// Recorded only: the grabber starts the camera.
	if (!m_iidc2->acquisitioncommand(command, 1))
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
	int format = m_pixelformat;
	if (format <= 0) {
		unsigned int code = 4;
		if (m_iidc2 == nullptr || !m_iidc2->getpixelformat(code))
			code = 4;
		format = (int)code;
	}
	uint32_t kind;
	switch (format) {
	case 0:
		kind = 0;
		break;
	case 1:
		kind = 0x8;
		break;
	case 2:
		kind = 0x30C;
		break;
	case 3:
		kind = 0x320C;
		break;
	case 5:
		kind = 0x30E;
		break;
	default:
		kind = 0x310;
		break;
	}
	st = streamtype((streamtype_value)kind);
	return 1;
}
