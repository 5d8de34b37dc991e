/*
 * Gives the otherwise empty class its virtual destructor, defaulted out of line.
 */
#include "engine/rendering/CPlugIndexBuffer.h"

CPlugIndexBuffer::~CPlugIndexBuffer() = default;
