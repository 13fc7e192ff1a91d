#include "installer/product_lock.hpp"

namespace mavlet {

AppError product_busy_error() {
  return AppError::install("نصب یا بازگردانی این محصول هنوز در جریان است؛ تا پایان آن صبر کنید.");
}

}  // namespace mavlet
