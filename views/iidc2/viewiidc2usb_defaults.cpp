// The USB3 IIDC2 view's property engine: the write and inquiry dispatch it
// shares with the generic view, the default values it writes at open, its
// capability words and the queries it answers itself.
#include "viewiidc2usb.h"

#include "iidc2param.h"
#include "myIIDC2.h"
#include "property.h"
#include "zeloerr.h"

int viewiidc2usb::on_set_propertyvalue(zelo_property *p, int id, double value)
{
	return dispatch_set_propertyvalue(p, id, value);
}

int viewiidc2usb::on_inquire_propertyvalue(zelo_property *p, int id)
{
	return viewiidc2common::on_inquire_propertyvalue(p, id);
}

int viewiidc2usb::setup_default_propertyvalues()
{
	if (!m_factorymode) {
		_RECTANGLE_INQ inq;
		if (_getsupportimagesize(inq) < 0)
			return 1;
		m_sensor_width = (int32_t)inq.value[4];
		m_sensor_height = (int32_t)inq.value[9];
		m_iidc2->resetuserareadata(0);
		if (m_sensor_width != 0 && m_sensor_height != 0)
			reset_extractionwritedata();
		if (_is_support_intensitylutmode())
			reset_lutparam(1, 0, 0xFFFF);
		if (m_useraccess == nullptr) {
			uint32_t block[8];
			if (getuseraccessinfo(block, sizeof(block)) >= 0) {
				m_useraccess = new uint32_t[8];
				for (int i = 0; i < 8; i++)
					m_useraccess[i] = block[i];
			}
		}
		unsigned int formats = 0;
		if (_getsupportimageformat(formats) >= 0) {
			unsigned int current = 0;
			const bool known = m_iidc2->getimageformat(current);
			bool switched = false;
			// Record i holds image format i + 1 (records 2 and 3 the two
			// two-view formats).
			for (int i = 0; i < 8; i++) {
				if (!(formats & (1u << i)) || !m_iidc2->setimageformat((unsigned int)i + 1))
					continue;
				switched = true;
				fill_imageformat_record(i, i == 2 || i == 3);
			}
			if (switched && known)
				m_iidc2->setimageformat(current);
		}
		unsigned int word = 0;
		if (m_iidc2->getheadersize(word) && word != 0)
			m_headersize = word;
		if (m_iidc2->getsupportfooterinq(word)) {
			m_footerinq = word;
			if ((word & 0x40) && m_iidc2->getsupportfooterimageattribute(word))
				m_footerattribute = word;
		}
	}
	viewbase::update_properties();
	return viewbase::setup_default_propertyvalues();
}

int viewiidc2usb::update_capabilities()
{
	if (!(m_usbswitches & 0x4))
		return viewiidc2base::update_capabilities();
	// Factory mode: only direct register access at a high offset.
	m_capability_functions[0] = m_capability_functions[1] = 0;
	m_capability_datatype = 0;
	m_capability_bitstype = 0;
	m_capability_directio_type = is_support_directio_highoffset() ? 0x3000002u : 0;
	return 1;
}

int viewiidc2usb::devsetdata_directio(void *rec, int bytes)
{
	return directio(rec, bytes, 1);
}

int viewiidc2usb::devgetdata_directio(void *rec, int bytes)
{
	return directio(rec, bytes, 0);
}

int viewiidc2usb::is_support_pixeltype_packedmono12()
{
	unsigned int formats = m_pixelformats;
	if (m_opening && _getsupportpixelformat(formats) < 0)
		formats = 0;
	return (formats & 0x4) ? 1 : 0;
}

int viewiidc2usb::is_necessary_alloc_direct(int)
{
	/* Only the application's own frames keep the module's out (the
	 * grabber-level attach mark is set for the module's frames too). */
	if (m_captureoption & 0x02)
		return 0;
	return is_support_pixeltype_packedmono12() || m_cameracode == 0x83 ? 1 : 0;
}

int viewiidc2usb::reflect_propertyvalue_exposuretime()
{
	return viewiidc2common::reflect_propertyvalue_exposuretime();
}

double viewiidc2usb::get_estimated_bufferfilled()
{
	return estimate_bufferfilled(1, 1);
}
