x
﻿y
z﻿
