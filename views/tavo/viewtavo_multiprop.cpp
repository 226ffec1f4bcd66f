/*
 * Per-view copies of the properties of the two-view cameras: copy 0 is a
 * property's single-view form, copy 1 its two-view form for all views
 * (with the view information), copies 2 and 3 views 1 and 2; the window
 * sizes have copies 0 and 1 only. The copies of one property lie side by
 * side among the view base's copies.
 */
#include "viewtavo.h"

#include "property.h"

void viewtavo::add_viewcopies(int id, int copies, int viewflag)
{
	zelo_property *src = work_property(id);
	if (src == nullptr || m_copykinds >= TAVOCOPY_KINDS || m_copynext + copies > VIEWBASE_MULTIPROPS)
		return;
	TAVOCOPY &kind = m_copies[m_copykinds++];
	kind.id = id;
	kind.base = m_copynext;
	kind.count = copies;
	for (int c = 0; c < copies; c++)
		new_multiprop(m_multiprop[m_copynext + c], src);
	if (copies == 4)
		m_multiprop[m_copynext + 1]->set_multiprop_viewinfo(2, viewflag);
	m_copynext += copies;
}

int viewtavo::count_viewcopies(int id) const
{
	for (int k = 0; k < m_copykinds; k++)
		if (m_copies[k].id == id)
			return m_copies[k].count;
	return 0;
}

zelo_property *viewtavo::get_viewcopy(int id, int copy)
{
	for (int k = 0; k < m_copykinds; k++)
		if (m_copies[k].id == id && copy >= 0 && copy < m_copies[k].count)
			return m_multiprop[m_copies[k].base + copy];
	return nullptr;
}

void viewtavo::on_init_multiprop()
{
	TAVO_COMMAND &t = tavocmd;
	const int model = t.cameramodel;
	bool copies = false;
	if (model == 99 || model == 102 || model == 115) {
		const bool two = t.AMD.is_support('W') || t.AMD.is_support('D') ||
				 (t.splitviewflags & SPLITVIEWFLAGS_EMULATION_ALLOWED);
		if (t.channel_count == 0 && two) {
			if (t.AMD.is_support('W'))
				add_viewcopies(ZELO_IDPROP_EXPOSURETIME, 4, 0);
			if (t.SDH.is_supported()) {
				add_viewcopies(ZELO_IDPROP_SUBARRAYHPOS, 4, 0);
				add_viewcopies(ZELO_IDPROP_SUBARRAYHSIZE, 2, 0);
			}
			add_viewcopies(ZELO_IDPROP_SUBARRAYVPOS, 4, 0);
			add_viewcopies(ZELO_IDPROP_SUBARRAYVSIZE, 2, 0);
			if (t.SRD.is_supported())
				add_viewcopies(ZELO_IDPROP_SHIFTROIVDIRECTION, 4, 0);
			if (t.WRD.is_supported())
				add_viewcopies(ZELO_IDPROP_READOUTDIRECTION, 4, 0);
			copies = true;
		}
	} else if (model == 122) {
		add_viewcopies(ZELO_IDPROP_EXPOSURETIME, 4, 0);
		add_viewcopies(ZELO_IDPROP_CONTRASTGAIN, 4, 0);
		copies = true;
	}
	if (copies) {
		/* The image and buffer sizes, their copy 1 with the view attribute. */
		for (int id : { ZELO_IDPROP_IMAGEFRAMEBYTES, ZELO_IDPROP_IMAGETOPOFFSETBYTES,
				ZELO_IDPROP_BUFFERFRAMEBYTES, ZELO_IDPROP_BUFFERTOPOFFSETBYTES })
			add_viewcopies(id, 4, 1);
	}
	viewgrab::on_init_multiprop();
}
